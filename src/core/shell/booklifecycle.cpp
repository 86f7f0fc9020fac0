/*
 * Turns the main window's book commands into changes of the Lexicon: adding a book from a file or
 * an address, creating a new one, deleting one, and moving entries between books. Each command
 * checks first and returns a result or Status carrying the German message, so the caller only has
 * to show it. Files are compared through samePath so that one file never backs two books, and new
 * files get their names from uniqueBookFileName, which also avoids the names of books not written
 * yet.
 */
#include "booklifecycle.h"

#include "libraryload.h"

#include "core/engine/lexicon.h"
#include "core/engine/systemerror.h"
#include "core/engine/uniquefilename.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace kiv::core {

namespace fs = std::filesystem;

namespace {

// Only ASCII passes, so any byte of an accented letter ends a name taken from an address, just
// like a slash or a dot does.
bool keepInName(char c)
{
    return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Keeps a lone "/", so the root stays a path, while "/b/" and "/b" compare equal.
std::string withoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The same file or folder: by identity when both exist (links and "..", too), else by the
// normalised absolute path.
bool samePath(const fs::path &a, const fs::path &b)
{
    // One error code serves every call here; a failure of exists or equivalent only makes the
    // comparison fall back to the path text.
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        const bool same = fs::equivalent(a, b, ec);
        if (!ec)
            return same;
    }
    const fs::path na = fs::absolute(a, ec).lexically_normal();
    const fs::path nb = fs::absolute(b, ec).lexically_normal();
    return withoutTrailingSeparators(na.string()) == withoutTrailingSeparators(nb.string());
}

// Removed books and books with no file yet cannot share a file, so they are skipped.
Book *libraryBookOfFile(const Lexicon &lexicon, const fs::path &path)
{
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        Book *b = lexicon.book(slot);
        if (!b->removed && !b->fileName.empty() && samePath(b->fileName, path))
            return b;
    }
    return nullptr;
}

AddBookResult failed(std::string message)
{
    AddBookResult r;
    r.kind = AddBookResult::Kind::Failed;
    r.message = std::move(message);
    return r;
}

AddBookResult addFromAddress(Lexicon &lexicon, const std::string &programFolder, const std::string &source)
{
    const std::string name = bookNameFromAddress(source);
    // The file name is reserved at once, so a second address that gives the same name gets a
    // different file.
    auto book = std::make_unique<Book>(uniqueBookFileName(lexicon, programFolder, name));
    book->setCategory(kPendingCategory);
    book->setName(name);
    book->version = 0;
    book->updateUrl = source;
    book->mayCopy = false;
    nameAfterFileWhenNameless(*book);
    AddBookResult r;
    r.kind = AddBookResult::Kind::Added;
    r.book = &lexicon.addBook(std::move(book));
    return r;
}

AddBookResult addFromFile(Lexicon &lexicon, const std::string &programFolder, const std::string &source)
{
    std::error_code ec;
    // Made absolute and normalised once, so the library check, the folder check and the copy all
    // see the same path whatever the working folder.
    const fs::path path = fs::absolute(fs::path(source), ec).lexically_normal();
    if (ec)
        return failed("Die Quelle \"" + displayFileName(source) + "\" ist kein g\xFCltiger Pfad.");

    // Two books on one file would overwrite each other's changes.
    if (Book *existing = libraryBookOfFile(lexicon, path)) {
        AddBookResult r;
        r.kind = AddBookResult::Kind::AlreadyInLibrary;
        r.book = existing;
        r.message = "Die Datei \"" + displayFileName(path.string()) + "\" geh\xF6rt bereits zur Bibliothek: Buch \"" +
                    existing->name + "\".";
        return r;
    }

    std::string fileName;
    bool copied = false;
    // A file already in the program folder is used where it lies, under its own name. Only a file
    // elsewhere is copied, and copy_options::none makes the copy fail rather than overwrite an
    // existing file.
    if (samePath(path.parent_path(), fs::path(programFolder))) {
        fileName = programFolder + path.filename().string();
    } else {
        fileName = uniqueBookFileName(lexicon, programFolder, path.stem().string());
        fs::copy_file(path, fileName, fs::copy_options::none, ec);
        if (ec)
            return failed("Die Datei \"" + displayFileName(path.string()) +
                          "\" konnte nicht in die Bibliothek kopiert werden: " + systemErrorText(ec) + ".");
        copied = true;
    }

    auto book = std::make_unique<Book>(fileName);
    // The reader turns stored parent positions into identifiers of the book's slot, which it must
    // know before it reads: the slot the book is about to get.
    book->idBase = idBaseOfSlot(lexicon.bookCount());
    const Status status = book->load();
    // A book flagged damaged is added even though load reports failure, as at start-up; only a
    // file that cannot be read is refused, and then the copy made of it is removed so the program
    // folder is left as it was.
    if (!status && !book->damaged) {
        if (copied)
            fs::remove(fileName, ec);
        return failed(status.message());
    }
    nameAfterFileWhenNameless(*book);
    AddBookResult r;
    r.kind = AddBookResult::Kind::Added;
    r.book = &lexicon.addBook(std::move(book));
    return r;
}

} // namespace

// An exact string comparison, unlike samePath. It covers books that are not written yet, whose
// names exist only in the library.
bool isLibraryBookFile(const Lexicon &lexicon, const std::string &path)
{
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book *b = lexicon.book(slot);
        if (!b->removed && b->fileName == path)
            return true;
    }
    return false;
}

std::string uniqueBookFileName(const Lexicon &lexicon, const std::string &folder, const std::string &name)
{
    // The callback lets makeUniqueFileName reject a name that a library book already claims, even
    // when no such file exists on disk yet.
    return makeUniqueFileName(folder, name, ".kiv",
                              [&](const std::string &path) { return isLibraryBookFile(lexicon, path); });
}

// The book is appended before it is saved, so a failed save still leaves it in the library with
// its changes.
NewBookResult addNewBook(Lexicon &lexicon, std::unique_ptr<Book> book)
{
    NewBookResult r;
    r.book = &lexicon.addBook(std::move(book));
    r.status = r.book->save();
    return r;
}

std::string bookNameFromAddress(const std::string &address)
{
    const std::size_t kiv = address.find(".kiv");
    const std::string head = kiv == std::string::npos ? std::string() : address.substr(0, kiv);
    std::size_t start = head.size();
    while (start > 0 && keepInName(head[start - 1]))
        --start;
    std::string name = head.substr(start);
    return name.empty() ? std::string("internet") : name;
}

bool isBookAddress(const std::string &source)
{
    // Only the exact lower-case schemes: "HTTP:/..." is a legal relative path on this system.
    return source.starts_with("http://") || source.starts_with("https://");
}

AddBookResult addBookFromSource(Lexicon &lexicon, const std::string &programFolder, const std::string &source)
{
    // An empty source gives Kind::None, so the caller does nothing and shows no message.
    if (source.empty())
        return {};
    if (isBookAddress(source))
        return addFromAddress(lexicon, programFolder, source);
    return addFromFile(lexicon, programFolder, source);
}

bool canDeleteBook(const Book *book) { return book && !book->removed; }

Status deleteBook(Book *book)
{
    // Without a book, or for a removed one, nothing changes and success is returned.
    if (!canDeleteBook(book))
        return {};
    book->removed = true;
    if (book->fileName.empty())
        return {};
    std::error_code ec;
    // remove returns false without an error when the file is already gone, and that counts as
    // deleted. Only a real error is reported, and by then the book is already marked removed.
    if (!fs::remove(book->fileName, ec) && ec)
        return Status::failure("Die Datei \"" + displayFileName(book->fileName) + "\" des Buches \"" + book->name +
                               "\" konnte nicht gel\xF6scht werden: " + systemErrorText(ec) + ".");
    return {};
}

bool canDropEntryOnBook(const Book *target, const Book *current)
{
    // Both books must allow changes, because the source loses the entry and the target gains
    // copies.
    return target && current && target != current && !target->removed && target->canChange() &&
           current->canChange();
}

MoveEntryResult moveEntryToBook(Book &source, EntryID id, Book &target)
{
    MoveEntryResult r;
    Entry *root = source.entryById(id);
    // An unknown id and a deleted entry get the same message; nothing has been changed yet.
    if (!root || root->deleted) {
        r.status = Status::failure("Der Eintrag ist nicht mehr vorhanden.");
        return r;
    }
    if (!canDropEntryOnBook(&target, &source)) {
        r.status = Status::failure("Der Eintrag \"" + root->title + "\" kann nicht in das Buch \"" + target.name +
                                   "\" verschoben werden.");
        return r;
    }

    // The moved entries in an order that puts every parent before its children; `parentOf`
    // holds the position (in `order`) of each one's parent, -1 for the moved entry itself.
    const int rootIndex = source.indexOfId(id);
    // In a plain book only the entry itself moves; a structured book adds every entry below it,
    // found breadth-first through a child table that is built once.
    std::vector<int> order{rootIndex};
    std::vector<int> parentOf{-1};
    if (source.structured) {
        const int n = source.entryCount();
        std::vector<std::vector<int>> children(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const Entry *e = source.entryAt(i);
            const StructEntry *s = asStruct(*e);
            if (e->deleted || !s || s->parent == 0)
                continue;
            const int p = source.indexOfId(s->parent);
            // An unknown parent, or an entry that names itself as parent, is ignored, so such an
            // entry is never collected as a child.
            if (p >= 0 && p < n && p != i)
                children[static_cast<std::size_t>(p)].push_back(i);
        }
        // Each entry is taken once, so a parent cycle in a damaged book cannot loop.
        std::vector<bool> taken(static_cast<std::size_t>(n), false);
        taken[static_cast<std::size_t>(rootIndex)] = true;
        // order grows while it is walked, so children found at position k are visited later. For
        // example, a root R with child A and grandchild B gives order R, A, B and parentOf -1, 0,
        // 1.
        for (std::size_t k = 0; k < order.size(); ++k) {
            for (int child : children[static_cast<std::size_t>(order[k])]) {
                if (taken[static_cast<std::size_t>(child)])
                    continue;
                taken[static_cast<std::size_t>(child)] = true;
                order.push_back(child);
                parentOf.push_back(static_cast<int>(k));
            }
        }
    }

    // The room is checked before any copy is made, so a refused move leaves the target untouched.
    if (target.entryCount() + static_cast<int>(order.size()) > kMaxEntriesPerBook) {
        r.status = Status::failure("Das Buch \"" + target.name + "\" kann nicht mehr als 65535 Eintr\xE4" "ge aufnehmen.");
        return r;
    }

    std::vector<EntryID> newIds;
    newIds.reserve(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        std::unique_ptr<Entry> copy = target.makeEntry();
        copy->assign(*source.entryAt(order[k]));
        copy->deleted = false;
        if (StructEntry *s = asStruct(*copy))
            s->parent = parentOf[k] < 0 ? 0 : newIds[static_cast<std::size_t>(parentOf[k])];
        // The room was checked above, so the append cannot be refused.
        (void)target.addEntry(std::move(copy));
        // The copy just appended is the target's last entry, so its id is read from the last
        // index.
        newIds.push_back(target.idOfIndex(target.entryCount() - 1));
    }

    // The source is changed only after every copy is in place.
    source.deleteEntry(root);
    source.markModified();
    r.newId = newIds.front();
    r.moved = static_cast<int>(order.size());
    return r;
}

} // namespace kiv::core
