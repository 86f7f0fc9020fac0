/*
 * Loads the book files of a library folder into a Lexicon and turns each file that cannot be shown
 * normally into a German BookProblem message. loadLibrary first lets the lexicon add one book per
 * file and reports the names it skipped. It then reads the new slots through loadBooksInSlotOrder,
 * naming nameless books after their files and reporting damaged or unreadable ones as each
 * finishes. Each problem goes both to the optional callback and into the returned list.
 */
#include "libraryload.h"

#include "core/engine/codec.h"
#include "core/engine/parallelbookloader.h"

namespace kiv::core {

namespace {

// Message paragraphs are separated by CR LF, as BookProblem expects for its text.
const std::string kCrLf = "\r\n";

// The reader's status message comes first; damaged stays false so the caller can tell this case
// from a damaged book.
BookProblem unreadableBookProblem(int slot, const Status &status)
{
    BookProblem p;
    p.slot = slot;
    p.damaged = false;
    p.caption = "Datei nicht lesbar.";
    p.text = status.message() + kCrLf + kCrLf +
             "Das Buch wird in dieser Sitzung nicht angezeigt; die Datei bleibt unver\xE4" "ndert.";
    return p;
}

BookProblem skippedFileProblem(const std::string &path)
{
    BookProblem p;
    // Slot -1, since a skipped name never got a book slot.
    p.slot = -1;
    p.skipped = true;
    p.caption = "Datei \xFC" "bersprungen.";
    p.text = "\"" + displayFileName(path) + "\" ist keine gew\xF6hnliche Datei (sondern z. B. eine Pipe, ein Ger\xE4t "
             "oder eine Verkn\xFCpfung ins Leere) und wird nicht als Buch geladen.";
    return p;
}

} // namespace

std::string displayFileName(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    // Without a slash the whole path is the name.
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return fileSystemText(name);
}

void nameAfterFileWhenNameless(Book &book)
{
    // A name with any character besides blanks and tabs is kept; a book without a file name has
    // nothing to be named after.
    if (book.name.find_first_not_of(" \t") != std::string::npos || book.fileName.empty())
        return;
    std::string name = displayFileName(book.fileName);
    const std::size_t dot = name.find_last_of('.');
    // dot > 0 keeps a name that only starts with a dot: ".kiv" stays ".kiv", while "a.b.kiv"
    // becomes "a.b".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    book.name = name;
}

BookProblem damagedBookProblem(int slot, const Book &book)
{
    BookProblem p;
    p.slot = slot;
    p.damaged = true;
    p.caption = "Datei defekt.";
    // The blank before the closing quotation mark has always been part of this message.
    p.text = "Das Buch \"" + book.name + " \" wurde besch\xE4" "digt." + kCrLf + kCrLf +
             "Es k\xF6" "nnen Daten verlorengegangen sein." + kCrLf + kCrLf + "Dateiname : " +
             displayFileName(book.fileName);
    return p;
}

std::vector<BookProblem> loadLibrary(Lexicon &lexicon, const std::string &folder,
                                     const LibraryLoadCallbacks &callbacks, int threads)
{
    // Books from earlier loads keep their slots; only the new slots from first onwards are read.
    // E.g. with 3 books already there and 5 files found, slots 3 to 7 are read, and progress
    // reports (0,5) to (4,5), then (5,5).
    const int first = lexicon.bookCount();
    const std::vector<std::string> skipped = lexicon.loadFolder(folder);
    const int total = lexicon.bookCount() - first;
    std::vector<BookProblem> problems;
    // The lambdas capture locals by reference and are only called during loadBooksInSlotOrder
    // below, which returns before problems is handed back.
    auto report = [&](BookProblem problem) {
        if (callbacks.problem)
            callbacks.problem(problem);
        problems.push_back(std::move(problem));
    };
    for (const std::string &path : skipped)
        report(skippedFileProblem(path));
    ParallelLoadCallbacks load;
    load.before = [&](int slot) {
        if (callbacks.progress)
            callbacks.progress(slot - first, total);
    };
    load.loaded = [&](int slot, const Status &status) {
        Book &book = *lexicon.book(slot);
        nameAfterFileWhenNameless(book);
        // Damage is checked before the status, so a damaged book stays listed even when its status
        // reports failure; only an undamaged book that failed is marked removed.
        if (book.damaged) {
            report(damagedBookProblem(slot, book));
        } else if (!status) {
            book.removed = true;
            report(unreadableBookProblem(slot, status));
        }
    };
    loadBooksInSlotOrder(lexicon, first, load, threads);
    // The closing (total, total) call comes after every book, also when total is zero.
    if (callbacks.progress)
        callbacks.progress(total, total);
    return problems;
}

} // namespace kiv::core
