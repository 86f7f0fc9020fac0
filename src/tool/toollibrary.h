#pragma once

#include "core/engine/lexicon.h"

#include <string>
#include <vector>

namespace kiv::tool {

// The library of a folder named on the command line, every book read as the program reads it.
struct ToolLibrary {
    ToolLibrary();
    // Leaves the books to the end of the process: a command ends right after, and handing a
    // large library back entry by entry only makes it end later.
    ~ToolLibrary();
    ToolLibrary(const ToolLibrary &) = delete;
    ToolLibrary &operator=(const ToolLibrary &) = delete;

    core::Lexicon &lexicon;
    // The book of the file named as the current one, when one was named.
    core::Book *wanted = nullptr;
    // Per slot: whether the book's file could be read (a damaged book counts as read).
    std::vector<bool> readable;
    // 2 when some book could not be read, else 0: the command's exit status.
    int status = 0;
};

// After a command wrote a book: says on stderr, once, where the first save of a damaged book
// kept the old file ("kiv-tool COMMAND: ..."), and clears the note.
void reportKeptDamagedCopy(core::Book &book, const std::string &command);

// A list position given on the command line (0, 1, 2, ...); a ToolError otherwise.
int parsePosition(const std::string &text);

// Before a command writes the book file `bookPath`: a ToolError when the program runs on the
// library of that file's folder, since it would overwrite the file with its own copy.
void requireLibraryFree(const std::string &bookPath);

// Loads every book of `folder`. A book that cannot be read is reported on stderr as
// "kiv-tool COMMAND: FILE: REASON" and the others are still read; the book of `wantedFile` (a file
// of the folder, given by any path ending in its name; empty for none) must be there and readable,
// or a ToolError says why.
void loadToolLibrary(ToolLibrary &library, const std::string &command, const std::string &folder,
                     const std::string &wantedFile = {});

} // namespace kiv::tool
