/*
 * Tests `EntryTreeIndex`, which lays a book's entries out as a tree of rows, and
 * `compareEntryNodes`, which orders its top level. A new tree sorts the top level stably, headings
 * first, then by titles with only ASCII letters folded. Children keep the book's list order.
 * Deleted entries and cycles stay out, and entries whose parent names no entry are lifted to the
 * top. Each change goes to the book first; the tree is then told through `appendEntry`,
 * `removeEntry`, `restoreEntry`, `moveTopLevel` or `sortTopLevel`, and must keep its rows and
 * paths in step.
 */
#include "core/bookview/entrytreeindex.h"
#include "core/bookview/statustext.h"
#include "core/engine/book.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using namespace kiv::core;

// Appends an entry of the book's class; returns its EntryID.
EntryID add(Book &book, const std::string &title, EntryID parent = 0, bool heading = false)
{
    // The `asStruct` guard leaves `parent` unstored when the entry is no `StructEntry`. `addEntry`
    // appends, so the new entry is the one at the last index.
    auto entry = book.makeEntry();
    entry->title = title;
    entry->isHeading = heading;
    if (StructEntry *s = asStruct(*entry))
        s->parent = parent;
    EXPECT_TRUE(book.addEntry(std::move(entry)).ok());
    return book.idOfIndex(book.entryCount() - 1);
}

// Top-level titles in the order the tree shows them.
std::vector<std::string> topTitles(const EntryTreeIndex &tree)
{
    std::vector<std::string> titles;
    for (int row = 0; row < tree.topLevelCount(); ++row)
        titles.push_back(tree.book()->entryById(tree.topLevelAt(row))->title);
    return titles;
}

std::vector<std::string> childTitles(const EntryTreeIndex &tree, EntryID parent)
{
    std::vector<std::string> titles;
    for (int row = 0; row < tree.childCount(parent); ++row)
        titles.push_back(tree.book()->entryById(tree.childAt(parent, row))->title);
    return titles;
}

// ---- Order of the top level ----

struct CompareCase {
    const char *name;
    const char *a; // nullptr: a node without an entry
    bool aHeading;
    const char *b;
    bool bHeading;
    int expected; // sign
};

class CompareEntryNodes : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareEntryNodes, ordersByKindThenAsciiFoldedBytes)
{
    const CompareCase &c = GetParam();
    const auto entry = [](const char *title, bool heading) {
        auto e = std::make_unique<Entry>();
        if (title)
            e->title = title;
        e->isHeading = heading;
        return e;
    };
    const auto a = entry(c.a, c.aHeading);
    const auto b = entry(c.b, c.bHeading);
    // A null title makes a null node, not an entry with an empty title, so that nodes without an
    // entry are tested.
    const Entry *pa = c.a ? a.get() : nullptr;
    const Entry *pb = c.b ? b.get() : nullptr;
    // `compareEntryNodes` may return any magnitude, so only the sign is compared.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(compareEntryNodes(pa, pb)), c.expected);
    EXPECT_EQ(sign(compareEntryNodes(pb, pa)), -c.expected); // whichever node is compared first
}

// Worked cases. 'Z' (0x5A) sorts before '_' (0x5F), so letters fold to upper case. Byte 0xC4 sorts
// after 'Z', so bytes compare unsigned, and it differs from 0xE4 because only ASCII letters fold.
// A heading comes before an ordinary entry whatever their titles. A node without an entry compares
// like an ordinary entry with an empty title.
INSTANTIATE_TEST_SUITE_P(
    Nodes, CompareEntryNodes,
    ::testing::Values(CompareCase{"letterCaseIgnored", "A", false, "b", false, -1},
                      CompareCase{"underscoreAfterLetters", "Z", false, "_x", false, -1},
                      CompareCase{"umlautAfterZ", "Zebra", false, "\xC4pfel", false, -1},
                      CompareCase{"umlautCaseNotFolded", "\xC4pfel", false, "\xE4pfel", false, -1},
                      CompareCase{"headingFirst", "Z", true, "A", false, -1},
                      CompareCase{"equalIgnoringCase", "Abc", false, "ABC", false, 0},
                      CompareCase{"emptyTitleFirst", "", false, "A", false, -1},
                      CompareCase{"prefixFirst", "Haus", false, "Hausboot", false, -1},
                      CompareCase{"nodeWithoutEntryIsEmptyOrdinary", nullptr, false, "", false, 0},
                      CompareCase{"nodeWithoutEntryAfterHeading", nullptr, false, "", true, 1}),
    [](const ::testing::TestParamInfo<CompareCase> &info) { return std::string(info.param.name); });

TEST(CompareEntryNodesBytes, endOfTitleCountsAsByteZero)
{
    Entry a, b, c;
    a.title = "A";
    // The length argument keeps the embedded zero byte, where a plain literal would end at it.
    b.title = std::string("A\0", 2);
    c.title = std::string("A\0B", 3);
    // A shorter title compares as if padded with zero bytes: "A" equals "A\0", and both sort
    // before "A\0B", where 'B' meets a zero.
    EXPECT_EQ(compareEntryNodes(&a, &b), 0);
    EXPECT_LT(compareEntryNodes(&b, &c), 0);
    EXPECT_LT(compareEntryNodes(&a, &c), 0);
}

TEST(EntryTreeIndex, plainBook_topLevelSortedStably)
{
    Book book;
    for (const char *title : {"b", "A", "_x", "Abc", "Z", "", "ABC"})
        add(book, title);
    add(book, "Z", 0, true);
    EntryTreeIndex tree(book);
    // Worked order: the heading "Z" first, then "" ahead of any letter, then "A", "Abc", "ABC"
    // (the equal titles in list order), "b", the ordinary "Z", and "_x" last.
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"Z", "", "A", "Abc", "ABC", "b", "Z", "_x"}));
    EXPECT_EQ(tree.childCount(tree.topLevelAt(0)), 0);
    // Rows outside the level, past the end or negative, give 0 instead of an id.
    EXPECT_EQ(tree.topLevelAt(8), 0);
    EXPECT_EQ(tree.topLevelAt(-1), 0);
}

TEST(EntryTreeIndex, manyEqualTitles_keepListOrder)
{
    Book book;
    std::vector<EntryID> ids;
    // Forty titles that are equal ignoring case must come out in list order, so the sort stays
    // stable over a long run of equal keys.
    for (int i = 0; i < 40; ++i)
        ids.push_back(add(book, i % 2 ? "x" : "X"));
    EntryTreeIndex tree(book);
    for (int row = 0; row < 40; ++row)
        EXPECT_EQ(tree.topLevelAt(row), ids[static_cast<std::size_t>(row)]);
}

TEST(EntryTreeIndex, noBookAndEmptyBook_haveNoNodes)
{
    // A tree without a book has no rows; `rowOf` gives -1 and `pathTo` gives an empty path. On an
    // empty book, `appendEntry` reports row -1.
    EntryTreeIndex none;
    EXPECT_EQ(none.topLevelCount(), 0);
    EXPECT_EQ(none.rowOf(1), -1);
    EXPECT_TRUE(none.pathTo(1).empty());
    Book book;
    EntryTreeIndex empty(book);
    EXPECT_EQ(empty.topLevelCount(), 0);
    EXPECT_EQ(empty.appendEntry(1).row, -1);
}

// ---- A structured book ----
//
//  Europa (heading)        Asien
//    Frankreich              (deleted sub-entry)
//      Paris
//    Deutschland
//  Waise (parent names no entry)
class StructuredBook : public ::testing::Test {
protected:
    StructuredBook()
    {
        m_book.structured = true;
        // Ids come from list order. Waise names parent 4711, which no entry here has. The
        // sub-entry under Asien is marked deleted only after it is added, so only the tree's own
        // filtering hides it.
        m_asien = add(m_book, "Asien");
        m_europa = add(m_book, "Europa", 0, true);
        m_frankreich = add(m_book, "Frankreich", m_europa);
        m_paris = add(m_book, "Paris", m_frankreich);
        m_geloescht = add(m_book, "Gel\xF6scht", m_asien);
        m_deutschland = add(m_book, "Deutschland", m_europa);
        m_waise = add(m_book, "Waise", 4711);
        m_book.entryById(m_geloescht)->deleted = true;
    }

    // Reads the parent field back, so tests can see what the tree did to it.
    const StructEntry &entry(EntryID id) { return *asStruct(*m_book.entryById(id)); }

    Book m_book;
    EntryID m_asien, m_europa, m_frankreich, m_paris, m_geloescht, m_deutschland, m_waise;
};

TEST_F(StructuredBook, showBook_marksParentsAndLiftsOrphans)
{
    m_book.modified = false;
    EntryTreeIndex tree(m_book);
    // Europa leads as a heading, though Asien comes first by title.
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"Europa", "Asien", "Waise"}));
    // Building the tree set the orphan's parent to 0, which is why Waise stands at the top level.
    EXPECT_EQ(entry(m_waise).parent, 0);
    EXPECT_FALSE(m_book.modified); // lifting an orphan is no change to save
    EXPECT_TRUE(tree.hasChildrenMark(m_europa));
    EXPECT_TRUE(tree.hasChildrenMark(m_frankreich));
    // Only a deleted entry names Asien: no expand button, and no children.
    EXPECT_FALSE(tree.hasChildrenMark(m_asien));
    EXPECT_EQ(tree.childCount(m_asien), 0);
    EXPECT_FALSE(tree.hasChildrenMark(m_paris));
}

TEST_F(StructuredBook, childrenKeepListOrder_deletedNeverShown)
{
    const EntryID b = add(m_book, "b", m_asien);
    add(m_book, "a", m_asien);
    EntryTreeIndex tree(m_book);
    EXPECT_EQ(childTitles(tree, m_europa), (std::vector<std::string>{"Frankreich", "Deutschland"}));
    // Children keep list order, so "b" stays before "a" under Asien, unlike the sorted top level.
    EXPECT_EQ(childTitles(tree, m_asien), (std::vector<std::string>{"b", "a"}));
    // A row past the last child gives 0.
    EXPECT_EQ(tree.childAt(m_asien, 2), 0);
    EXPECT_EQ(tree.rowOf(b), 0);
    // The deleted sub-entry has neither a row nor a path.
    EXPECT_EQ(tree.rowOf(m_geloescht), -1);
    EXPECT_TRUE(tree.pathTo(m_geloescht).empty());
}

TEST_F(StructuredBook, positionAmongSiblings_countsTopLevelForStatusBar)
{
    EntryTreeIndex tree(m_book);
    // `rowOf` counts among siblings only: Waise is third at the top level, and Deutschland second
    // under Europa.
    EXPECT_EQ(tree.rowOf(m_waise), 2);
    EXPECT_EQ(tree.parentOf(m_deutschland), m_europa);
    EXPECT_EQ(tree.rowOf(m_deutschland), 1);
    EXPECT_EQ(entryPositionText(tree.rowOf(m_waise) + 1, tree.topLevelCount()), "Eintrag 3 von 3");
    // The status text pairs a sub-entry's row among its siblings with the top-level count, so
    // Deutschland reads "Eintrag 2 von 3".
    EXPECT_EQ(entryPositionText(tree.rowOf(m_deutschland) + 1, tree.topLevelCount()), "Eintrag 2 von 3");
}

TEST_F(StructuredBook, pathTo_leadsFromTopLevelToEntry)
{
    EntryTreeIndex tree(m_book);
    // The path runs from the top level down to the entry itself; for a top-level entry it holds
    // just that entry.
    EXPECT_EQ(tree.pathTo(m_paris), (std::vector<EntryID>{m_europa, m_frankreich, m_paris}));
    EXPECT_EQ(tree.pathTo(m_asien), (std::vector<EntryID>{m_asien}));
    EXPECT_TRUE(tree.pathTo(0).empty());
    // An id one past the last entry names nothing, so its path is empty.
    EXPECT_TRUE(tree.pathTo(m_book.idOfIndex(m_book.entryCount())).empty());
    EXPECT_TRUE(tree.pathTo(m_paris + 65536).empty()); // the same position in the next book
}

TEST_F(StructuredBook, appendEntry_topLevelAtEndUntilSorted)
{
    EntryTreeIndex tree(m_book);
    const EntryID neu = add(m_book, "<neu>");
    // `appendEntry` puts a new top-level entry at the end, row 3 after the three rows already
    // there, and leaves ordering to `sortTopLevel`.
    const EntryTreeIndex::Place place = tree.appendEntry(neu);
    EXPECT_EQ(place.parent, 0);
    EXPECT_EQ(place.row, 3);
    EXPECT_EQ(topTitles(tree).back(), "<neu>");
    tree.sortTopLevel();
    // After sorting, "<neu>" follows the heading and comes before "Asien", since '<' (0x3C) is
    // below 'A' (0x41).
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"Europa", "<neu>", "Asien", "Waise"}));
    EXPECT_EQ(tree.rowOf(neu), 1);
    EXPECT_EQ(tree.rowOf(m_waise), 3);
    // Appending again changes nothing.
    EXPECT_EQ(tree.appendEntry(neu).row, 1);
    EXPECT_EQ(tree.topLevelCount(), 4);
}

// A new sub-entry goes to the end of its parent's children, whether the children were already
// made or are made by that very call, and marks its parent.
TEST_F(StructuredBook, appendEntry_subEntryAtEndOfItsParent)
{
    EntryTreeIndex tree(m_book);
    const EntryID eiffel = add(m_book, "Eiffelturm", m_paris);
    // This tree was built before Paris had a child, so `appendEntry` itself makes Paris's child
    // list and sets its mark.
    EntryTreeIndex::Place place = tree.appendEntry(eiffel); // children not made before
    EXPECT_EQ(place.parent, m_paris);
    EXPECT_EQ(place.row, 0);
    EXPECT_TRUE(tree.hasChildrenMark(m_paris));
    EXPECT_EQ(tree.pathTo(eiffel), (std::vector<EntryID>{m_europa, m_frankreich, m_paris, eiffel}));

    // Built when Eiffelturm is already in the book, so the child list under Paris holds it before
    // Louvre is appended.
    EntryTreeIndex shown(m_book);
    ASSERT_EQ(shown.childCount(m_paris), 1); // children made
    const EntryID louvre = add(m_book, "Louvre", m_paris);
    place = shown.appendEntry(louvre);
    EXPECT_EQ(place.parent, m_paris);
    EXPECT_EQ(place.row, 1);
    EXPECT_EQ(childTitles(shown, m_paris), (std::vector<std::string>{"Eiffelturm", "Louvre"}));
    EXPECT_EQ(shown.appendEntry(louvre).row, 1); // appending again changes nothing
    EXPECT_EQ(shown.childCount(m_paris), 2);
}

TEST_F(StructuredBook, removeEntry_takesSubtreeOutAndRenumbers)
{
    EntryTreeIndex tree(m_book);
    ASSERT_EQ(tree.childCount(m_frankreich), 1);
    // The book marks the entry deleted first. `removeEntry` then takes it and its subtree out of
    // the tree and returns its parent and the row it had.
    m_book.deleteEntry(m_book.entryById(m_frankreich));
    const EntryTreeIndex::Place place = tree.removeEntry(m_frankreich);
    EXPECT_EQ(place.parent, m_europa);
    EXPECT_EQ(place.row, 0);
    EXPECT_EQ(childTitles(tree, m_europa), (std::vector<std::string>{"Deutschland"}));
    EXPECT_EQ(tree.rowOf(m_deutschland), 0);
    EXPECT_EQ(tree.rowOf(m_paris), -1);
    EXPECT_TRUE(tree.pathTo(m_paris).empty());
    // A second removal finds no node and reports row -1.
    EXPECT_EQ(tree.removeEntry(m_frankreich).row, -1);

    m_book.deleteEntry(m_book.entryById(m_europa));
    // Europa was top-level row 0; the rows after it move up, so Waise becomes row 1.
    EXPECT_EQ(tree.removeEntry(m_europa).row, 0);
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"Asien", "Waise"}));
    EXPECT_EQ(tree.rowOf(m_waise), 1);
    // Shown again, the deleted entries stay hidden.
    EntryTreeIndex again(m_book);
    EXPECT_EQ(topTitles(again), (std::vector<std::string>{"Asien", "Waise"}));
}

TEST_F(StructuredBook, sortAfterTitleChange_keepsOrderOfEqualTitles)
{
    EntryTreeIndex tree(m_book);
    // Renaming Asien to "waise" makes it equal to "Waise" ignoring case. It stood before Waise in
    // the level, so the stable sort keeps it first.
    m_book.entryById(m_asien)->title = "waise";
    tree.sortTopLevel();
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"Europa", "waise", "Waise"}));
    // Without its heading flag, "Europa" still sorts first by title, so the order is unchanged.
    m_book.entryById(m_europa)->isHeading = false;
    tree.sortTopLevel();
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"Europa", "waise", "Waise"}));
    EXPECT_EQ(tree.rowOf(m_waise), 2);
}

// Parent fields that no tree can show: a cycle stays out of the tree without hanging it, and a
// parent number far outside the book makes a top-level entry.
TEST(EntryTreeIndex, damagedParents_neitherHangNorCrash)
{
    Book book;
    book.structured = true;
    // With ids counted from 1 in list order, a and b name each other as parent and self names
    // itself, so none of them can reach the top level. far's parent names no entry, so far is
    // lifted.
    const EntryID a = add(book, "a", 2);
    const EntryID b = add(book, "b", 1);
    const EntryID self = add(book, "self", 3);
    const EntryID far = add(book, "far", INT_MIN);
    EntryTreeIndex tree(book);
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"far"}));
    EXPECT_TRUE(tree.pathTo(a).empty());
    EXPECT_TRUE(tree.pathTo(b).empty());
    EXPECT_TRUE(tree.pathTo(self).empty());
    EXPECT_EQ(tree.pathTo(far), (std::vector<EntryID>{far}));
    // a never had a node, so after its delete `rowOf` and `removeEntry` give -1, and b still has
    // no children.
    book.deleteEntry(book.entryById(a));
    EXPECT_EQ(tree.rowOf(a), -1);
    EXPECT_EQ(tree.childCount(b), 0);
    EXPECT_EQ(tree.removeEntry(a).row, -1);
    EXPECT_EQ(tree.appendEntry(add(book, "c", self)).row, -1); // below a node that does not exist
}

} // namespace

namespace {

std::vector<EntryID> topIds(const EntryTreeIndex &tree)
{
    std::vector<EntryID> ids;
    for (int row = 0; row < tree.topLevelCount(); ++row)
        ids.push_back(tree.topLevelAt(row));
    return ids;
}

} // namespace

// A title or kind change moves one node by a binary search; the level must end up exactly as a
// stable sort of the whole level would leave it, equal titles and headings included, and the
// row numbers must follow.
TEST(EntryTreeIndexTest, movingOneNodeEqualsSortingTheLevel)
{
    const std::vector<std::string> pool = {"a", "A", "b", "B", "", "Zebra", "\xC4pfel", "ab", "aB", "c"};
    // A linear congruential generator with a fixed seed makes the 300 steps the same on every run.
    // `seed >> 33` takes the upper bits for each value.
    std::uint64_t seed = 99;
    const auto next = [&](std::size_t n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((seed >> 33) % n);
    };
    Book book;
    for (int i = 0; i < 30; ++i)
        add(book, pool[next(pool.size())], 0, next(5) == 0);
    EntryTreeIndex moved(book);
    // `sortedLevel` starts in the tree's order and is re-sorted after each change, so it always
    // holds a stable sort of the level as it stood before.
    std::vector<EntryID> sortedLevel = topIds(moved);
    for (int step = 0; step < 300; ++step) {
        const EntryID id = moved.topLevelAt(static_cast<int>(next(static_cast<std::size_t>(moved.topLevelCount()))));
        const int index = book.indexOfId(id);
        if (next(4) == 0)
            book.entryAt(index)->isHeading = !book.entryAt(index)->isHeading;
        else
            book.setEntryTitle(index, pool[next(pool.size())]);

        // `sortedRowOf` finds the target row by binary search over the rest of the level. The rest
        // is sorted because each earlier step put the level back in order.
        const int to = moved.sortedRowOf(id);
        ASSERT_GE(to, 0) << step;
        // `moveTopLevel` takes the current row and the target row. The loop below checks that
        // every row was renumbered.
        moved.moveTopLevel(moved.rowOf(id), to);
        // What a stable sort makes of the level as it stood before the change.
        std::stable_sort(sortedLevel.begin(), sortedLevel.end(), [&](EntryID a, EntryID b) {
            return compareEntryNodes(book.entryById(a), book.entryById(b)) < 0;
        });
        ASSERT_EQ(topIds(moved), sortedLevel) << step;
        for (int row = 0; row < moved.topLevelCount(); ++row)
            ASSERT_EQ(moved.rowOf(moved.topLevelAt(row)), row) << step;
    }
}

TEST(EntryTreeIndexTest, newEntryAtTheEndMovesAlone_twoNewOnesNeedAWholeSort)
{
    Book book;
    add(book, "b");
    add(book, "d");
    EntryTreeIndex tree(book);
    const EntryID first = add(book, "c");
    tree.appendEntry(first);
    // The other rows, "b" and "d", are sorted, so the new "c" gets row 1 between them.
    EXPECT_EQ(tree.sortedRowOf(first), 1);
    const EntryID second = add(book, "a");
    tree.appendEntry(second);
    EXPECT_EQ(tree.sortedRowOf(second), -1); // "c" still stands out of order before it
    tree.sortTopLevel();
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"a", "b", "c", "d"}));
    // After a full sort the level is in order again, and "a" gets row 0.
    EXPECT_EQ(tree.sortedRowOf(second), 0);
}

TEST(EntryTreeIndexTest, restoredEntriesComeBackAtTheirPlaces)
{
    Book book;
    book.structured = true;
    const EntryID p = add(book, "P");
    add(book, "erstes", p);
    const EntryID mid = add(book, "mitte", p);
    const EntryID below = add(book, "darunter", mid);
    add(book, "letztes", p);
    const EntryID q = add(book, "Q");
    EntryTreeIndex tree(book);
    ASSERT_EQ(tree.childCount(p), 3);

    // `deleteEntry`'s result is kept for `restoreEntries`, and the tree is told after each change
    // to the book.
    const std::vector<int> gone = book.deleteEntry(book.entryById(mid));
    tree.removeEntry(mid);
    const std::vector<int> goneTop = book.deleteEntry(book.entryById(q));
    tree.removeEntry(q);
    EXPECT_EQ(childTitles(tree, p), (std::vector<std::string>{"erstes", "letztes"}));

    book.restoreEntries(gone);
    // `restoredPlaceOf` gives where an undeleted entry belongs before `restoreEntry` puts it
    // there: mitte at row 1, between "erstes" and "letztes" by list order.
    EXPECT_EQ(tree.restoredPlaceOf(mid).parent, p);
    EXPECT_EQ(tree.restoredPlaceOf(mid).row, 1);
    tree.restoreEntry(mid);
    EXPECT_EQ(childTitles(tree, p), (std::vector<std::string>{"erstes", "mitte", "letztes"}));
    // Restoring mitte also brings back its child, at row 0.
    EXPECT_EQ(childTitles(tree, mid), std::vector<std::string>{"darunter"});
    EXPECT_EQ(tree.rowOf(below), 0);

    book.restoreEntries(goneTop);
    EXPECT_EQ(tree.restoredPlaceOf(q).row, 1); // at the end, until it is moved to its place
    tree.restoreEntry(q);
    EXPECT_EQ(topTitles(tree), (std::vector<std::string>{"P", "Q"}));
}
