#pragma once

#include "core/engine/lexicon.h"

#include <functional>
#include <string>
#include <vector>

namespace kiv::core {

// A book that the start-up load has to tell the user about, one message box each.
struct BookProblem {
    int slot = 0;
    bool damaged = false; // false: the file could not be read at all
    bool skipped = false; // the name is a pipe, a device or a dangling link, not a book file
    std::string caption;  // Windows-1252
    std::string text;     // Windows-1252, lines separated by CR LF
};

struct LibraryLoadCallbacks {
    // (i, n) before book i is read, and (n, n) when all are done.
    std::function<void(int done, int total)> progress;
    // Each problem as it happens, in slot order; the load goes on when the callback returns.
    std::function<void(const BookProblem &problem)> problem;
};

// Adds a book for every "*.kiv" file of folder (ending with a separator) and reads them, several at
// once on a machine with several processors; callbacks and results come in slot order all the same.
// A damaged book stays in the library with whatever could be read. A book whose file exists but
// cannot be read is marked removed, so that it is neither shown nor ever written over, and the
// load goes on with the next book. A "*.kiv" name that is no plain file (a pipe would block the
// start, a link to a device would never end) is skipped with a note, before the books are read.
// Returns the problems in the order they were reported.
// threads: how many books are read at once; 0 sizes that to the machine.
std::vector<BookProblem> loadLibrary(Lexicon &lexicon, const std::string &folder,
                                     const LibraryLoadCallbacks &callbacks = {}, int threads = 0);

// A book read from a file without a name (or only blanks) takes the file's name without its
// extension, so that its message and its button say which book it is. The book is not marked
// modified: the name reaches the file only with the next real change.
void nameAfterFileWhenNameless(Book &book);

// The message for a damaged book, exactly as the user has always seen it.
BookProblem damagedBookProblem(int slot, const Book &book);

// The file name of a path without its folder, as Windows-1252 text for a message: a name in
// UTF-8 is converted, a name that is not valid UTF-8 is taken as 8-bit text already.
std::string displayFileName(const std::string &path);

} // namespace kiv::core
