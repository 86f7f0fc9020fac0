/*
 * Tests books and the lexicon that holds them. Entry ids encode a book slot and an index, each
 * book has an entry limit, and deletion takes subtrees only in structured books and can be undone.
 * The term table must stay equal to a fresh index through renames, deletions, restores and
 * appends, and a long parent chain must save in linear time with parents mapped to file positions.
 * Copies, permissions, version texts and unique file names are checked as well, and books are
 * filled through addEntry with a title, sometimes a text and a parent id.
 */
#include "booktestutil.h"
#include "support/tempdir.h"

#include "core/engine/asciicase.h"
#include "core/engine/lexicon.h"
#include "core/engine/uniquefilename.h"
#include "core/engine/version.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace kiv::core;
using kiv::test::addEntry;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// Builds a lexicon of n books, each with entriesEach entries titled B<book>E<index>, for the id
// tests.
Lexicon libraryOfBooks(int n, int entriesEach)
{
    Lexicon lex;
    for (int b = 0; b < n; ++b) {
        Book &book = lex.addBook(std::make_unique<Book>());
        for (int i = 0; i < entriesEach; ++i)
            addEntry(book, "B" + std::to_string(b) + "E" + std::to_string(i));
    }
    return lex;
}

} // namespace

TEST(EntryId, slotsAndIndexesMapBothWays)
{
    Lexicon lex = libraryOfBooks(3, 2);
    // The ids here put the book slot in the high 16 bits and the index plus one in the low bits.
    // Book 2 index 0 is 2*65536+1 = 131073 and book 1 index 1 is 65536+2 = 65538, so id 0 names no
    // entry.
    EXPECT_EQ(lex.book(0)->idOfIndex(0), 1);
    EXPECT_EQ(lex.book(2)->idOfIndex(0), 131073);
    EXPECT_EQ(lex.bookOf(131073), lex.book(2));
    EXPECT_EQ(lex.titleOf(131074), "B2E1");
    EXPECT_EQ(lex.entryOf(0), nullptr);
    EXPECT_EQ(lex.titleOf(0), "");
    // Book 1 has two entries, so the id for index 2 maps to nothing.
    EXPECT_EQ(lex.entryOf(lex.book(1)->idOfIndex(2)), nullptr) << "index equal to the count is nothing";
    // 3 << 16 is slot 3, one past the three books, so it gives no book.
    EXPECT_EQ(lex.bookOf(3 << 16), nullptr);
    EXPECT_EQ(lex.entryOf(-5), nullptr);
    Entry *e = lex.book(1)->entryAt(1);
    EXPECT_EQ(lex.book(1)->idOfEntry(e), 65538);
    // idOfEntry gives 0 for an entry that belongs to another book.
    EXPECT_EQ(lex.book(0)->idOfEntry(e), 0);
}

TEST(Book, appendingPastTheIdRangeFails)
{
    Book book;
    book.name = "Voll";
    // Filling up to kMaxEntriesPerBook must succeed. The next add fails, names the book in its
    // message, and leaves the count unchanged.
    for (int i = 0; i < kMaxEntriesPerBook; ++i)
        ASSERT_TRUE(book.addEntry(std::make_unique<Entry>()));
    Status st = book.addEntry(std::make_unique<Entry>());
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("Voll"), std::string::npos);
    EXPECT_EQ(book.entryCount(), kMaxEntriesPerBook);
}

TEST(Book, deleteEntryTakesTheSubtreeOnlyInStructuredBooks)
{
    // The same tree is built in both modes: root, its child, the child's child, and an unrelated
    // entry. Only the structured book follows parent links when deleting.
    for (bool structured : {true, false}) {
        Book book;
        book.structured = structured;
        addEntry(book, "root");
        addEntry(book, "child", {}, book.idOfIndex(0));
        addEntry(book, "grandchild", {}, book.idOfIndex(1));
        addEntry(book, "other");
        book.deleteEntry(book.entryAt(0));
        EXPECT_TRUE(book.entryAt(0)->deleted);
        EXPECT_EQ(book.entryAt(1)->deleted, structured);
        EXPECT_EQ(book.entryAt(2)->deleted, structured);
        EXPECT_FALSE(book.entryAt(3)->deleted);
    }
}

TEST(Book, deleteEntrySurvivesAParentCycle)
{
    Book book;
    book.structured = true;
    // a's parent is b and b's parent is a, made by taking the id of index 1 before that entry
    // exists. Deleting must stop instead of looping.
    addEntry(book, "a", {}, book.idOfIndex(1));
    addEntry(book, "b", {}, book.idOfIndex(0));
    book.deleteEntry(book.entryAt(0));
    EXPECT_TRUE(book.entryAt(1)->deleted);
}

TEST(Book, savedIndexSkipsDeletedEntries)
{
    Book book;
    for (int i = 0; i < 5; ++i)
        addEntry(book, "e" + std::to_string(i));
    book.entryAt(1)->deleted = true;
    book.entryAt(2)->deleted = true;
    // Entries 1 and 2 are deleted, so entry 4 is the third one written, at saved index 2, while
    // entry 0 keeps 0.
    EXPECT_EQ(book.savedIndexOfId(book.idOfIndex(4)), 2);
    EXPECT_EQ(book.savedIndexOfId(book.idOfIndex(0)), 0);
}

// Saving maps every parent to its position in the file once per save; a scan per entry made a
// chain of 60,000 entries take many seconds.
TEST(Book, longChainOfSubEntries_savesQuicklyWithParentsInFilePositions)
{
    constexpr int kCount = 60000;
    kiv::test::TempDir dir;
    Book book;
    book.structured = true;
    for (int i = 0; i < kCount; ++i)
        addEntry(book, "e" + std::to_string(i), {}, i == 0 ? 0 : book.idOfIndex(i - 1));
    // Deleted entries shift the positions of everything after them; a parent outside the book
    // (as a damaged file may give) keeps the arithmetic it always had.
    for (int i = 5; i < kCount; i += 997)
        book.entryAt(i)->deleted = true;
    asStruct(*book.entryAt(kCount - 1))->parent = book.idOfIndex(kCount + 3);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(book.writeToFile(dir.file("kette.kiv")));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0) << "parent mapping is not linear";

    Book loaded(dir.file("kette.kiv"));
    ASSERT_TRUE(loaded.load());
    int written = 0;
    // Walks the original with a separate counter for written entries. Each loaded parent must be
    // the id at its parent's saved index, and a parent of 0 stays 0.
    for (int i = 0; i < kCount; ++i) {
        const Entry &e = *book.entryAt(i);
        if (e.deleted)
            continue;
        const StructEntry *s = asStruct(*loaded.entryAt(written));
        ASSERT_NE(s, nullptr);
        const EntryID parent = asStruct(e)->parent;
        EXPECT_EQ(s->parent, parent == 0 ? 0 : loaded.idOfIndex(book.savedIndexOfId(parent))) << "entry " << i;
        ++written;
    }
    EXPECT_EQ(written, loaded.entryCount());
}

TEST(Book, setNameAndEditsKeepTheTermTable)
{
    Book book;
    addEntry(book, "Haus");
    // Indexes entries 0 to 99 inclusive, more than the book holds, so every entry is in the table.
    book.indexRange(0, 99);
    book.setName("Neu");
    EXPECT_TRUE(book.modified);
    // Terms are looked up in upper case, and findTerm returns an entry id, with 0 when nothing
    // matches.
    EXPECT_NE(book.findTerm("HAUS"), 0);
    // An appended entry joins the table at once; nothing is emptied by the change.
    addEntry(book, "Hof");
    book.markModified();
    EXPECT_NE(book.findTerm("HAUS"), 0);
    EXPECT_EQ(book.findTerm("HOF"), book.idOfIndex(1));
    // The appended entry counts as indexed, so appends extend the indexed range rather than
    // leaving a gap.
    EXPECT_EQ(book.indexedCount(), 2);
}

TEST(Book, deleteReportsWhatItTookAndRestoreBringsItBack)
{
    Book book;
    book.structured = true;
    addEntry(book, "root");
    addEntry(book, "child", {}, book.idOfIndex(0));
    addEntry(book, "gone", {}, book.idOfIndex(0));
    addEntry(book, "grandchild", {}, book.idOfIndex(1));
    book.indexRange(0, 99);
    book.deleteEntry(book.entryAt(2));
    // deleteEntry returns only the indexes it newly marked. gone was deleted earlier, so it is
    // left out and stays deleted after the restore.
    const std::vector<int> taken = book.deleteEntry(book.entryAt(0));
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 3})); // "gone" was deleted before
    // Deleted entries leave the term table, and restored ones come back to it.
    EXPECT_EQ(book.findTerm("CHILD"), 0);
    book.restoreEntries(taken);
    for (int i : {0, 1, 3})
        EXPECT_FALSE(book.entryAt(i)->deleted) << i;
    EXPECT_TRUE(book.entryAt(2)->deleted);
    EXPECT_EQ(book.findTerm("GRANDCHILD"), book.idOfIndex(3));
    EXPECT_EQ(book.findTerm("GONE"), 0);
}

// Renaming, deleting, restoring and appending keep the term table equal to one indexed afresh,
// shared titles included (the last live entry with a title is found).
TEST(Book, termTableKeptInPlaceEqualsAFreshIndex)
{
    // The titles repeat in different cases, so several entries share one upper-case term, and an
    // empty title is included.
    const std::vector<std::string> pool = {"Haus", "HAUS", "Hof", "Tor", "haus", "", "Weg"};
    std::uint64_t seed = 12345;
    // A fixed-seed linear congruential step, taking the high bits, makes every round repeat
    // exactly, and a failure names its round and step.
    const auto next = [&](std::size_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((seed >> 33) % n);
    };
    for (int round = 0; round < 20; ++round) {
        Book book;
        for (int i = 0; i < 12; ++i)
            addEntry(book, pool[next(pool.size())]);
        // Part of the rounds start with the table filled only part of the way.
        const int indexedTo = round % 3 == 0 ? 5 : 99;
        book.indexRange(0, indexedTo);
        // The index lists returned by deletions are kept as a stack, so restores undo deletions in
        // reverse order.
        std::vector<std::vector<int>> deletions;
        for (int step = 0; step < 60; ++step) {
            const int index = static_cast<int>(next(static_cast<std::size_t>(book.entryCount())));
            switch (next(4)) {
            case 0:
                book.setEntryTitle(index, pool[next(pool.size())]);
                break;
            case 1:
                deletions.push_back(book.deleteEntry(book.entryAt(index)));
                break;
            case 2:
                if (!deletions.empty()) {
                    book.restoreEntries(deletions.back());
                    deletions.pop_back();
                }
                break;
            default:
                addEntry(book, pool[next(pool.size())]);
            }
            // After each step, a new book with the same titles and deleted flags is indexed over
            // the same range, and every pool title must find the same id in both books.
            Book fresh;
            for (const auto &entry : book.entries()) {
                addEntry(fresh, entry->title);
                fresh.entryAt(fresh.entryCount() - 1)->deleted = entry->deleted;
            }
            // indexedCount() - 1 is the last indexed index, so the fresh table covers the same
            // entries, including the partly filled rounds.
            fresh.indexRange(0, book.indexedCount() - 1);
            for (const std::string &title : pool)
                ASSERT_EQ(book.findTerm(upperAscii(title)), fresh.findTerm(upperAscii(title)))
                    << "round " << round << ", step " << step << ", title " << title;
        }
    }
}

TEST(Book, assignGivesAPlainCopyAndMarksTheSource)
{
    Book source;
    source.name = "Quelle";
    source.structured = true;
    source.version = 261;
    addEntry(source, "a");
    addEntry(source, "b", "text", source.idOfIndex(0)).isHeading = true;
    source.modified = false;

    Book copy;
    // assign copies the name, version, entries, texts and heading flags, but not the structure:
    // structured and parents are dropped. The source is marked modified even though the flag was
    // cleared before.
    copy.assign(source);
    EXPECT_EQ(copy.name, "Quelle");
    EXPECT_EQ(copy.version, 261);
    EXPECT_FALSE(copy.structured);
    ASSERT_EQ(copy.entryCount(), 2);
    EXPECT_EQ(asStruct(*copy.entryAt(1)), nullptr) << "parents are not carried over";
    EXPECT_TRUE(copy.entryAt(1)->isHeading);
    EXPECT_EQ(copy.entryAt(1)->text, "text");
    // The copy is not left in the loading state.
    EXPECT_FALSE(copy.loading);
    EXPECT_TRUE(source.modified);
}

TEST(Book, permissionsYieldToTheAuthorCopy)
{
    Book book;
    // With every may flag off, the author copy turns all three back on. canUpdate is false without
    // an update URL, becomes true once one is set, and turns false again when the book is removed.
    book.mayExport = book.mayChange = book.mayCopy = false;
    EXPECT_FALSE(book.canExport() || book.canChange() || book.canCopy());
    book.authorCopy = true;
    EXPECT_TRUE(book.canExport() && book.canChange() && book.canCopy());
    EXPECT_FALSE(book.canUpdate());
    book.authorCopy = false;
    book.updateUrl = "http://example.invalid/a.kiv";
    EXPECT_TRUE(book.canUpdate());
    book.removed = true;
    EXPECT_FALSE(book.canUpdate());
}

// A version text and the number it parses to, as major * 256 + minor.
struct VersionCase {
    const char *name;
    const char *text;
    std::int32_t version;
};

class TextToVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(TextToVersion, parses)
{
    EXPECT_EQ(textToVersion(GetParam().text), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextToVersion,
                         testing::Values(VersionCase{"twoMinorDigits", "1.05", 261},
                                         VersionCase{"oneMinorDigit", "1.5", 261}, VersionCase{"empty", "", 256},
                                         VersionCase{"notANumber", "?", 256}, VersionCase{"noDot", "7", 263},
                                         VersionCase{"twoTen", "2.10", 522}, VersionCase{"noMajor", ".3", 259},
                                         VersionCase{"lettersBothSides", "x.y", 256},
                                         VersionCase{"zero", "0.00", 0}),
                         kiv::test::CaseName{});

TEST(VersionToText, writesTwoMinorDigits)
{
    EXPECT_EQ(versionToText(256), "1.00");
    EXPECT_EQ(versionToText(261), "1.05");
    EXPECT_EQ(versionToText(522), "2.10");
    EXPECT_EQ(versionToText(0), "0.00");
    // 99 * 256 + 99 is the largest value with a two-digit minor, and writing then reading back
    // must give each value again.
    for (int v : {0, 1, 99, 256, 261, 522, 99 * 256 + 99})
        EXPECT_EQ(textToVersion(versionToText(v)), v);
}

TEST(MakeUniqueFileName, stripsAndCounts)
{
    kiv::test::TempDir dir;
    const std::string f = dir.path();
    // Spaces, punctuation and bytes above 127 are dropped from the name, and the directory and
    // extension are added around what is left.
    EXPECT_EQ(makeUniqueFileName(f, "Mein Buch!", ".kiv"), f + "MeinBuch.kiv");
    kiv::test::writeFile(f + "MeinBuch.kiv", "");
    kiv::test::writeFile(f + "MeinBuch1.kiv", "");
    // With both the plain name and the name plus 1 taken, counting goes on to 2.
    EXPECT_EQ(makeUniqueFileName(f, "Mein Buch!", ".kiv"), f + "MeinBuch2.kiv");
    EXPECT_EQ(makeUniqueFileName(f, "\xFC\xDF. ", ".kiv"), f + ".kiv");
    kiv::test::writeFile(f + ".kiv", "");
    // A name stripped to nothing leaves the bare extension, and once that is taken, counting
    // starts at 1 as for any other name.
    EXPECT_EQ(makeUniqueFileName(f, "!!", ".kiv"), f + "1.kiv");
    // Paths of books not yet written count as taken too.
    auto taken = [&](const std::string &p) { return p == f + "MeinBuch2.kiv"; };
    // MeinBuch2.kiv does not exist on disk, but the predicate reports it as taken, so 3 is chosen.
    EXPECT_EQ(makeUniqueFileName(f, "Mein Buch", ".kiv", taken), f + "MeinBuch3.kiv");
}
