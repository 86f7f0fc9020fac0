#pragma once

#include "core/engine/entryid.h"
#include "core/engine/status.h"

#include <memory>
#include <string>

namespace kiv::core {

class Book;
class Lexicon;

// The book commands of the main window without their widgets. German texts are Windows-1252.
// Folders end with a separator; paths are in the file system's own bytes.

inline constexpr const char *kDeleteBookCaption = "Buch l\xF6schen";
inline constexpr const char *kDeleteBookQuestion = "M\xF6" "chten Sie das Buch aus der Bibliothek l\xF6schen?";
inline constexpr const char *kAddBookCaption = "Buch hinzuf\xFCgen";
inline constexpr const char *kPendingCategory = "Zu ladende B\xFC" "cher";

// Whether a path is the file of a book of the library that is not removed (written or not yet).
bool isLibraryBookFile(const Lexicon &lexicon, const std::string &path);

// The file name for a new book: makeUniqueFileName over the program folder that also steers
// clear of the file names of books of the library that are not written yet.
std::string uniqueBookFileName(const Lexicon &lexicon, const std::string &folder, const std::string &name);

// "Neues Buch" after the dialog's OK: appends the book and writes it at once. A failed write is
// returned; the book stays in the library, modified, so that the next "Save all" tries again.
struct NewBookResult {
    Book *book = nullptr;
    Status status;
};
NewBookResult addNewBook(Lexicon &lexicon, std::unique_ptr<Book> book);

// "Buch hinzufügen" from the add-book dialog's source text.
struct AddBookResult {
    enum class Kind {
        None,             // nothing to add (an empty source)
        Added,            // `book` was appended to the library: give it a button and show it
        AlreadyInLibrary, // `book` is the library's book of that file: say so and show it
        Failed,           // `message` says why; nothing was added
    };
    Kind kind = Kind::None;
    Book *book = nullptr;
    std::string message;
};
// A local file outside the program folder is copied into it under a unique name first (never
// over another file); a file of the library is not added a second time. An address (see
// isBookAddress) makes an empty book in "Zu ladende Bücher" that the update fetches later.
// A damaged file is added like at start-up (the book's `damaged` flag tells the caller); a file
// that cannot be read is not, and a copy made of it is removed again.
AddBookResult addBookFromSource(Lexicon &lexicon, const std::string &programFolder, const std::string &source);

// Whether a source text is an address for the update to fetch: it begins exactly "http://" or
// "https://"; anything else, capital letters too, is a path.
bool isBookAddress(const std::string &source);

// The name an address source gives its book: the tail of the text before ".kiv" made of
// "-", "_", digits and ASCII letters, or "internet" when that is empty.
std::string bookNameFromAddress(const std::string &address);

// "Buch löschen" has a book to act on: the current book, not removed yet.
bool canDeleteBook(const Book *book);
// Sets the book's removed flag and deletes its file. Nothing happens without a book or for a
// removed one. The book is removed from the library either way; a file that could not be deleted
// is reported, since it would come back as a book at the next start.
Status deleteBook(Book *book);

// Whether an entry of the current book may be dropped on the button of `target`.
bool canDropEntryOnBook(const Book *target, const Book *current);
// Moves an entry to another book: a copy of it, and in a structured book of every entry below it,
// is appended to the target, and the originals are deleted. In a structured target the copies
// keep their shape under the moved entry, which goes to the top level; in a plain target they
// become plain entries. Refused without change when either book may not be changed, the target
// is removed or the source itself, the entry is gone, or the target would pass 65,535 entries.
struct MoveEntryResult {
    Status status;
    EntryID newId = 0; // the moved entry's identifier in the target
    int moved = 0;     // entries appended to the target
};
MoveEntryResult moveEntryToBook(Book &source, EntryID id, Book &target);

} // namespace kiv::core
