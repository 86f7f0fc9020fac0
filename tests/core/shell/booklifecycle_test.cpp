/*
 * Exercises the book lifecycle functions against a Lexicon and real files in temporary folders. It
 * covers writing a new book at once, adding a book from a file or an http(s) address, deleting a
 * book, the rules for dropping an entry on a book, and moving an entry or a whole subtree between
 * books. The helpers build books on disk or in memory. shape renders the live entries as
 * "title(parent title)" so that one assertion can check a whole list and its tree. Each test makes
 * its own TempDir and Lexicon, so no state passes from one test to the next.
 */
#include "core/engine/codec.h"
#include "core/engine/lexicon.h"
#include "core/shell/booklifecycle.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kiv::core;
using kiv::test::TempDir;
namespace fs = std::filesystem;

namespace {

// A book file with the given titles.
void writeBookFile(const std::string &path, const std::string &name, const std::vector<std::string> &titles)
{
    Book book;
    book.name = name;
    book.category = "Test";
    for (const std::string &t : titles) {
        auto e = book.makeEntry();
        e->title = t;
        e->text = "Text zu " + t;
        // ASSERT_TRUE in a void helper only returns from the helper, so the calling test goes on
        // but is already marked failed.
        ASSERT_TRUE(book.addEntry(std::move(e)).ok());
    }
    ASSERT_TRUE(book.writeToFile(path).ok());
}

// Appends an entry of the book's class under `parent`; returns its identifier.
EntryID add(Book &book, const std::string &title, EntryID parent = 0)
{
    auto e = book.makeEntry();
    e->title = title;
    e->text = "<b>" + title + "</b>";
    // When asStruct yields null the entry has no parent field, and the parent argument is ignored.
    if (StructEntry *s = asStruct(*e))
        s->parent = parent;
    EXPECT_TRUE(book.addEntry(std::move(e)).ok());
    // This relies on addEntry appending, so the new entry sits at index entryCount() - 1.
    return book.idOfIndex(book.entryCount() - 1);
}

// The lexicon takes ownership, and the caller gets back the reference it keeps. With structured
// set, makeEntry hands out entries that asStruct can give a parent.
Book &newBook(Lexicon &lexicon, const std::string &name, bool structured = false)
{
    auto b = std::make_unique<Book>();
    b->name = name;
    b->structured = structured;
    return lexicon.addBook(std::move(b));
}

// "title(parent title) ..." of the live entries, in list order.
std::string shape(const Book &book)
{
    std::string out;
    for (int i = 0; i < book.entryCount(); ++i) {
        const Entry &e = *book.entryAt(i);
        // Deleted entries keep their slot and identifier, so they are skipped here rather than
        // missing from entryCount.
        if (e.deleted)
            continue;
        if (!out.empty())
            out += " ";
        out += e.title;
        const StructEntry *s = asStruct(e);
        // Parent 0 marks a top-level entry. For example, "a" under "oben" renders as "oben
        // a(oben)".
        if (s && s->parent != 0)
            out += "(" + book.entryById(s->parent)->title + ")";
    }
    return out;
}

} // namespace

// addNewBook writes the file immediately, so the book is on disk and not modified when the call
// returns.
TEST(BookLifecycleTest, newBook_isWrittenAtOnce)
{
    TempDir dir;
    Lexicon lexicon;
    auto book = std::make_unique<Book>(dir.file("Neu.kiv"));
    book->setName("Neu");
    const NewBookResult r = addNewBook(lexicon, std::move(book));
    ASSERT_TRUE(r.status.ok()) << r.status.message();
    EXPECT_EQ(lexicon.bookCount(), 1);
    EXPECT_TRUE(fs::exists(dir.file("Neu.kiv")));
    EXPECT_FALSE(r.book->modified);
}

// The folder "fehlt" does not exist, so the write fails. The book still joins the library, stays
// modified so it can be saved later, and the message quotes its name.
TEST(BookLifecycleTest, newBookThatCannotBeWritten_staysModifiedInTheLibrary)
{
    TempDir dir;
    Lexicon lexicon;
    auto book = std::make_unique<Book>(dir.file("fehlt/Neu.kiv"));
    book->setName("Neu");
    const NewBookResult r = addNewBook(lexicon, std::move(book));
    EXPECT_FALSE(r.status.ok());
    EXPECT_NE(r.status.message().find("\"Neu\""), std::string::npos);
    EXPECT_EQ(lexicon.bookCount(), 1);
    EXPECT_TRUE(r.book->modified);
}

// Reisen.kiv is taken by a file on disk, and Reisen1.kiv is claimed by an unwritten book in the
// lexicon. The copy therefore goes to Reisen2.kiv, which shows that names held by the lexicon
// count as taken even without a file. The source stays where it was.
TEST(BookLifecycleTest, addFileFromOtherFolder_copiesUnderUniqueName)
{
    TempDir library, elsewhere;
    writeBookFile(library.file("Reisen.kiv"), "Alt", {"x"});
    writeBookFile(elsewhere.file("Reisen.kiv"), "Reisen", {"Rom", "Paris"});
    Lexicon lexicon;
    lexicon.addBook(std::make_unique<Book>(library.file("Reisen1.kiv"))); // not written yet
    const AddBookResult r = addBookFromSource(lexicon, library.path(), elsewhere.file("Reisen.kiv"));
    ASSERT_EQ(r.kind, AddBookResult::Kind::Added) << r.message;
    EXPECT_EQ(r.book->fileName, library.file("Reisen2.kiv"));
    EXPECT_EQ(r.book->entryCount(), 2);
    EXPECT_EQ(r.book->name, "Reisen");
    EXPECT_FALSE(r.book->modified);
    // The placeholder holds slot 0, so the added book is in slot 1.
    EXPECT_EQ(lexicon.book(1), r.book);
    EXPECT_TRUE(fs::exists(elsewhere.file("Reisen.kiv")));
}

TEST(BookLifecycleTest, addFileOfTheLibrary_returnsTheBookItAlreadyHas)
{
    TempDir library;
    writeBookFile(library.file("Reisen.kiv"), "Reisen", {"Rom"});
    Lexicon lexicon;
    Book &existing = lexicon.addBook(std::make_unique<Book>(library.file("Reisen.kiv")));
    ASSERT_TRUE(existing.load().ok());
    // Also when the path takes a detour.
    for (const std::string &source : std::vector<std::string>{library.file("Reisen.kiv"), library.path() + "./../" +
                                                                    fs::path(library.path()).parent_path().filename().string() +
                                                                    "/Reisen.kiv"}) {
        // The second source goes up with ./.. and back into the same folder by name, and it must
        // still be recognised as the book already present.
        const AddBookResult r = addBookFromSource(lexicon, library.path(), source);
        EXPECT_EQ(r.kind, AddBookResult::Kind::AlreadyInLibrary) << source;
        EXPECT_EQ(r.book, &existing);
        // The message is kept in CP-1252, so it is converted before it is compared with a UTF-8
        // literal.
        EXPECT_EQ(cp1252ToUtf8(r.message), "Die Datei \"Reisen.kiv\" gehört bereits zur Bibliothek: Buch \"Reisen\".");
    }
    EXPECT_EQ(lexicon.bookCount(), 1);
}

// A file already inside the library folder is loaded where it lies. A directory count of 1 proves
// that no copy was made.
TEST(BookLifecycleTest, addFileOfProgramFolder_notYetInLibrary_isLoadedInPlace)
{
    TempDir library;
    writeBookFile(library.file("Neu.kiv"), "Neu", {"a", "b", "c"});
    Lexicon lexicon;
    const AddBookResult r = addBookFromSource(lexicon, library.path(), library.file("Neu.kiv"));
    ASSERT_EQ(r.kind, AddBookResult::Kind::Added) << r.message;
    EXPECT_EQ(r.book->fileName, library.file("Neu.kiv"));
    EXPECT_EQ(r.book->entryCount(), 3);
    EXPECT_EQ(std::distance(fs::directory_iterator(library.path()), fs::directory_iterator()), 1);
}

TEST(BookLifecycleTest, namelessFile_isAddedUnderTheNameOfItsCopy)
{
    TempDir library;
    TempDir elsewhere;
    writeBookFile(elsewhere.file("Ohne.kiv"), "", {"a"});
    writeBookFile(library.file("Ohne.kiv"), "Belegt", {"b"}); // the copy becomes Ohne1.kiv
    Lexicon lexicon;
    const AddBookResult r = addBookFromSource(lexicon, library.path(), elsewhere.file("Ohne.kiv"));
    ASSERT_EQ(r.kind, AddBookResult::Kind::Added) << r.message;
    // With an empty name inside the file, the book takes the copy's file name without its
    // extension. Setting that name does not leave the book modified.
    EXPECT_EQ(r.book->name, "Ohne1");
    EXPECT_FALSE(r.book->modified);
}

// Three sources fail: a folder with a book's extension, a missing file, and an upper-case scheme
// that is not taken as an address. An empty source is no request at all and gives None. None of
// them adds a book or leaves a file in the library.
TEST(BookLifecycleTest, unreadableOrMissingSource_addsNothingAndLeavesNoCopy)
{
    TempDir library, elsewhere;
    fs::create_directory(elsewhere.file("Ordner.kiv"));
    Lexicon lexicon;
    AddBookResult r = addBookFromSource(lexicon, library.path(), elsewhere.file("Ordner.kiv"));
    EXPECT_EQ(r.kind, AddBookResult::Kind::Failed);
    EXPECT_FALSE(r.message.empty());
    r = addBookFromSource(lexicon, library.path(), elsewhere.file("gibtsnicht.kiv"));
    EXPECT_EQ(r.kind, AddBookResult::Kind::Failed);
    // Capital letters make no address: a path that names no file.
    r = addBookFromSource(lexicon, library.path(), "HTTP://server/buecher/Medizin.kiv");
    EXPECT_EQ(r.kind, AddBookResult::Kind::Failed);
    EXPECT_EQ(addBookFromSource(lexicon, library.path(), "").kind, AddBookResult::Kind::None);
    EXPECT_EQ(lexicon.bookCount(), 0);
    EXPECT_TRUE(fs::is_empty(library.path()));
}

// A file that cannot be read as a book is still added, with the damaged flag set instead of being
// refused.
TEST(BookLifecycleTest, damagedFile_isAddedWithItsFlag)
{
    TempDir library, elsewhere;
    kiv::test::writeFile(elsewhere.file("kaputt.kiv"), "VZLC kein Buch");
    Lexicon lexicon;
    const AddBookResult r = addBookFromSource(lexicon, library.path(), elsewhere.file("kaputt.kiv"));
    ASSERT_EQ(r.kind, AddBookResult::Kind::Added) << r.message;
    EXPECT_TRUE(r.book->damaged);
}

// An http address adds an empty book to be filled by a later update. It is named from the address
// and put under a fixed category. Its file name is in the library, its version is 0, it has no
// entries and may not be copied, and canUpdate is true.
TEST(BookLifecycleTest, address_makesEmptyBookToBeLoaded)
{
    TempDir library;
    Lexicon lexicon;
    const std::string url = "http://server.example/buecher/Medizin.kiv";
    AddBookResult r = addBookFromSource(lexicon, library.path(), url);
    ASSERT_EQ(r.kind, AddBookResult::Kind::Added);
    const Book &b = *r.book;
    EXPECT_EQ(b.name, "Medizin");
    EXPECT_EQ(cp1252ToUtf8(b.category), "Zu ladende Bücher");
    EXPECT_EQ(b.fileName, library.file("Medizin.kiv"));
    EXPECT_EQ(b.updateUrl, url);
    EXPECT_FALSE(b.mayCopy);
    EXPECT_EQ(b.version, 0);
    EXPECT_EQ(b.entryCount(), 0);
    EXPECT_TRUE(b.canUpdate());
    // A second one before anything is written must not share the file.
    r = addBookFromSource(lexicon, library.path(), "http://andere.example/Medizin.kiv");
    // Medizin.kiv has no file yet but is claimed by the first book, so the second book gets
    // Medizin1.kiv.
    EXPECT_EQ(r.book->fileName, library.file("Medizin1.kiv"));
    // The update fetches over TLS just as well.
    r = addBookFromSource(lexicon, library.path(), "https://sicher.example/Medizin.kiv");
    ASSERT_EQ(r.kind, AddBookResult::Kind::Added) << r.message;
    EXPECT_EQ(r.book->fileName, library.file("Medizin2.kiv"));
    EXPECT_EQ(r.book->updateUrl, "https://sicher.example/Medizin.kiv");
    EXPECT_EQ(cp1252ToUtf8(r.book->category), "Zu ladende Bücher");
}

// A query after the name leaves the name as it is. Only the part after the space survives in "Über
// Land". A missing ".kiv", a bare ".kiv" or an upper-case ".KIV" all fall back to "internet".
TEST(BookLifecycleTest, bookNameFromAddress)
{
    EXPECT_EQ(bookNameFromAddress("http://s/buecher/Medizin.kiv"), "Medizin");
    EXPECT_EQ(bookNameFromAddress("http://s/a-b_1.kiv?x.kiv"), "a-b_1");
    EXPECT_EQ(bookNameFromAddress("http://s/Über Land.kiv"), "Land");
    EXPECT_EQ(bookNameFromAddress("http://s/buch"), "internet");
    EXPECT_EQ(bookNameFromAddress("http://s/.kiv"), "internet");
    EXPECT_EQ(bookNameFromAddress("http://s/Buch.KIV"), "internet");
}

TEST(BookLifecycleTest, deleteBook)
{
    TempDir dir;
    writeBookFile(dir.file("a.kiv"), "A", {"x"});
    Lexicon lexicon;
    Book &a = lexicon.addBook(std::make_unique<Book>(dir.file("a.kiv")));
    Book &unsaved = newBook(lexicon, "Ohne Datei");

    // A null book is accepted as nothing to do and reports success.
    EXPECT_TRUE(deleteBook(nullptr).ok());
    ASSERT_TRUE(canDeleteBook(&a));
    // Deleting flags the book as removed and erases its file. canDeleteBook then refuses that
    // book.
    EXPECT_TRUE(deleteBook(&a).ok());
    EXPECT_TRUE(a.removed);
    EXPECT_FALSE(fs::exists(dir.file("a.kiv")));
    EXPECT_FALSE(canDeleteBook(&a));
    // A second delete of the same (still current) book finds nothing to do.
    writeBookFile(dir.file("a.kiv"), "Wieder da", {});
    EXPECT_TRUE(deleteBook(&a).ok());
    // The removed flag makes the second call a no-op, so the freshly written file survives.
    EXPECT_TRUE(fs::exists(dir.file("a.kiv")));

    // A book without a file can be removed as well, since there is no file to erase.
    EXPECT_TRUE(deleteBook(&unsaved).ok());
    EXPECT_TRUE(unsaved.removed);
    EXPECT_EQ(lexicon.bookCount(), 2); // books never leave the list
}

// The book's path is a folder that is not empty, so erasing fails. The book is still marked
// removed, and the failure message quotes its name.
TEST(BookLifecycleTest, deleteBookWhoseFileCannotGo_isRemovedAndSaysSo)
{
    TempDir dir;
    fs::create_directory(dir.file("voll.kiv"));
    kiv::test::writeFile(dir.file("voll.kiv/inhalt"), "x");
    Book book(dir.file("voll.kiv"));
    book.name = "Voll";
    const Status st = deleteBook(&book);
    EXPECT_TRUE(book.removed);
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message().find("\"Voll\""), std::string::npos);
}

// A drop needs a given current book that differs from the target. A target that may not change
// takes a drop only if it is an author copy. The source must also allow changes, and a removed
// target accepts nothing.
TEST(BookLifecycleTest, dropRules)
{
    Lexicon lexicon;
    Book &current = newBook(lexicon, "Aktuell");
    Book &target = newBook(lexicon, "Ziel");
    EXPECT_TRUE(canDropEntryOnBook(&target, &current));
    EXPECT_FALSE(canDropEntryOnBook(&current, &current));
    EXPECT_FALSE(canDropEntryOnBook(&target, nullptr));
    target.mayChange = false;
    EXPECT_FALSE(canDropEntryOnBook(&target, &current));
    target.authorCopy = true;
    EXPECT_TRUE(canDropEntryOnBook(&target, &current));
    current.mayChange = false; // taking an entry out changes the source as well
    EXPECT_FALSE(canDropEntryOnBook(&target, &current));
    current.mayChange = true;
    target.removed = true;
    EXPECT_FALSE(canDropEntryOnBook(&target, &current));
}

TEST(BookLifecycleTest, moveEntry_plainToPlain)
{
    Lexicon lexicon;
    Book &source = newBook(lexicon, "Quelle");
    Book &target = newBook(lexicon, "Ziel");
    add(source, "eins");
    const EntryID zwei = add(source, "zwei");
    source.entryById(zwei)->isHeading = true;
    add(target, "alt");
    source.modified = target.modified = false;

    // The entry moves as a copy appended to the target that keeps its heading flag and text. The
    // source entry is marked deleted, and both books become modified.
    const MoveEntryResult r = moveEntryToBook(source, zwei, target);
    ASSERT_TRUE(r.status.ok()) << r.status.message();
    EXPECT_EQ(r.moved, 1);
    // "alt" occupies index 0, so the moved entry lands at index 1.
    EXPECT_EQ(r.newId, target.idOfIndex(1));
    EXPECT_EQ(shape(source), "eins");
    EXPECT_EQ(shape(target), "alt zwei");
    EXPECT_TRUE(target.entryById(r.newId)->isHeading);
    EXPECT_EQ(target.entryById(r.newId)->text, "<b>zwei</b>");
    EXPECT_TRUE(source.modified && target.modified);
    EXPECT_TRUE(source.entryById(zwei)->deleted); // the identifier stays, pointing at a deleted entry
}

// Under "oben" live "a", "a1" and "b", and the deleted "weg" is skipped, so four entries move and
// "daneben" stays. The expected order "oben a b a1" puts all children of a node before
// grandchildren, with parents linked to the new identifiers.
TEST(BookLifecycleTest, moveEntry_subtreeKeepsItsShapeInStructuredTarget)
{
    Lexicon lexicon;
    Book &source = newBook(lexicon, "Quelle", true);
    Book &target = newBook(lexicon, "Ziel", true);
    const EntryID top = add(source, "oben");
    const EntryID a = add(source, "a", top);
    add(source, "a1", a);
    const EntryID gone = add(source, "weg", top);
    source.entryById(gone)->deleted = true;
    add(source, "b", top);
    add(source, "daneben");
    add(target, "vorher");

    const MoveEntryResult r = moveEntryToBook(source, top, target);
    ASSERT_TRUE(r.status.ok()) << r.status.message();
    EXPECT_EQ(r.moved, 4);
    EXPECT_EQ(shape(source), "daneben");
    EXPECT_EQ(shape(target), "vorher oben a(oben) b(oben) a1(a)");
    // The moved root was top-level in the source and stays top-level in the target.
    EXPECT_TRUE(target.entryById(r.newId)->isTopLevel());
}

// A plain target gets a flat list in the same order, with no StructEntry among its entries.
TEST(BookLifecycleTest, moveEntry_subtreeIntoPlainTarget_becomesPlainEntries)
{
    Lexicon lexicon;
    Book &source = newBook(lexicon, "Quelle", true);
    Book &target = newBook(lexicon, "Ziel");
    const EntryID top = add(source, "oben");
    const EntryID kind = add(source, "kind", top);
    add(source, "enkel", kind);
    const MoveEntryResult r = moveEntryToBook(source, top, target);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(shape(target), "oben kind enkel");
    EXPECT_EQ(shape(source), "");
    for (int i = 0; i < target.entryCount(); ++i)
        EXPECT_EQ(asStruct(*target.entryAt(i)), nullptr);
}

// x and y are each other's parent. The move still ends after taking each once, and the root x
// comes over as top-level.
TEST(BookLifecycleTest, moveEntry_parentCycleInDamagedBook_ends)
{
    Lexicon lexicon;
    Book &source = newBook(lexicon, "Quelle", true);
    Book &target = newBook(lexicon, "Ziel", true);
    const EntryID x = add(source, "x");
    const EntryID y = add(source, "y", x);
    asStruct(*source.entryById(x))->parent = y;
    const MoveEntryResult r = moveEntryToBook(source, x, target);
    ASSERT_TRUE(r.status.ok());
    EXPECT_EQ(r.moved, 2);
    EXPECT_EQ(shape(target), "x y(x)");
}

// Each refusal leaves the target empty and both books unmodified: the same book as source and
// target, an identifier not in the book, a target that may not change, and a deleted entry.
TEST(BookLifecycleTest, moveEntry_refusedWithoutChange)
{
    Lexicon lexicon;
    Book &source = newBook(lexicon, "Quelle");
    Book &target = newBook(lexicon, "Ziel");
    const EntryID e = add(source, "e");
    source.modified = target.modified = false;

    EXPECT_FALSE(moveEntryToBook(source, e, source).status.ok());
    EXPECT_FALSE(moveEntryToBook(source, e + 5, target).status.ok());
    target.mayChange = false;
    EXPECT_FALSE(moveEntryToBook(source, e, target).status.ok());
    target.mayChange = true;
    source.entryById(e)->deleted = true;
    EXPECT_FALSE(moveEntryToBook(source, e, target).status.ok());
    EXPECT_EQ(target.entryCount(), 0);
    EXPECT_FALSE(source.modified || target.modified);
}

TEST(BookLifecycleTest, moveEntry_fullTarget_refusedBeforeAnyChange)
{
    Lexicon lexicon;
    Book &source = newBook(lexicon, "Quelle", true);
    Book &target = newBook(lexicon, "Ziel");
    const EntryID top = add(source, "oben");
    add(source, "kind", top);
    // This fills the target to one below the limit, leaving room for exactly one entry.
    while (target.entryCount() < kMaxEntriesPerBook - 1)
        add(target, "f");
    // The subtree has two entries but there is room for one, so the move is refused before
    // anything is copied or deleted. The message names the limit.
    const MoveEntryResult r = moveEntryToBook(source, top, target);
    EXPECT_FALSE(r.status.ok());
    EXPECT_NE(cp1252ToUtf8(r.status.message()).find("65535 Einträge"), std::string::npos);
    EXPECT_EQ(target.entryCount(), kMaxEntriesPerBook - 1);
    EXPECT_EQ(shape(source), "oben kind(oben)");
}
