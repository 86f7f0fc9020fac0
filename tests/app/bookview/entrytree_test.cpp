/*
 * Tests the entry tree model and LexiconFrame on small test books. A parameterized table checks
 * the top-level order of a flat book. A structured-book fixture checks that children appear only
 * after expanding, that an orphan shows at the top level, that deletion sticks, how new entries
 * are placed and selected, how an entry below collapsed parents gets selected, and when dragging
 * is allowed. Nodes are looked up through the frame by entry id.
 */
#include "bookviewtestutil.h"
#include "support/casename.h"

#include <QMimeData>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using namespace kiv;
using test::EntryFields;

// name labels the case; entries are given in book list order; shown is the expected top-level
// order.
struct OrderCase {
    const char *name;
    std::vector<EntryFields> entries;
    std::vector<std::string> shown;
};

class TreeOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TreeOrder, topLevelFollowsKindThenAsciiUpperCasedBytes)
{
    core::Lexicon lexicon;
    // addBook without the structured flag makes a flat book.
    core::Book &book = test::addBook(lexicon, "B", GetParam().entries);
    app::EntryTreeModel model;
    model.setBook(&book);
    EXPECT_EQ(test::rowTitles(model), GetParam().shown);
}

// Worked orders: only ASCII letters are upper-cased, so "_x" (0x5F) sorts after "Z" (0x5A) while
// "b" sorts as "B". Bytes above 0x7F are not folded, so 0xC4 comes before 0xE4 and both come after
// "Zebra". "Abc" and "ABC" have equal keys and keep their list order. An empty title comes first,
// even before headings.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeOrder,
    ::testing::Values(
        OrderCase{"onlyAsciiLettersFold", {{"b"}, {"A"}, {"_x"}, {"Z"}}, {"A", "b", "Z", "_x"}},
        OrderCase{"umlautsAfterZ", {{"\xE4pfel"}, {"\xC4pfel"}, {"Zebra"}}, {"Zebra", "\xC4pfel", "\xE4pfel"}},
        OrderCase{"headingsFirst", {{"A"}, {"Z", "", true}}, {"Z", "A"}},
        OrderCase{"equalKeysKeepListOrder", {{"Abc"}, {"x"}, {"ABC"}}, {"Abc", "ABC", "x"}},
        OrderCase{"equalKeysKeepListOrderReversed", {{"ABC"}, {"Abc"}}, {"ABC", "Abc"}},
        OrderCase{"emptyTitleFirst", {{"b"}, {""}, {"a"}}, {"", "a", "b"}},
        OrderCase{"emptyTitleFirstWhenLast", {{"a"}, {""}}, {"", "a"}},
        OrderCase{"emptyHeadingBeforeHeadings", {{"a"}, {"H", "", true}, {"", "", true}}, {"", "H", "a"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A structured book: 1 "P" with the sub-entries 2 "b" and 3 "a" (made in that order), 4 "Q",
// 5 "Waise" whose parent names no entry.
class StructuredTree : public ::testing::Test {
protected:
    // Parents are list positions + 1, so "b" and "a" (parent 1) hang below "P", which is at
    // position 0.
    StructuredTree()
        : m_book(test::addBook(m_lexicon, "S", {{"P"}, {"b", "", false, 1}, {"a", "", false, 1}, {"Q"}, {"Waise"}},
                               true)),
          m_other(test::addBook(m_lexicon, "O", {{"x"}}))
    {
        // Set after addBook, which cleared modified; position 4 is "Waise", and 999 names no
        // entry.
        core::asStruct(*m_book.entryAt(4))->parent = 999;
        m_frame.setLexicon(&m_lexicon);
        m_frame.setBook(&m_book);
    }

    // Returns an invalid index for an entry without a node, such as a child of a parent that was
    // never expanded.
    QModelIndex node(core::EntryID id) { return m_frame.findNode(id); }

    core::Lexicon m_lexicon;
    core::Book &m_book;
    core::Book &m_other;
    app::LexiconFrame m_frame;
};

TEST_F(StructuredTree, childrenExistOnlyAfterTheParentWasExpanded)
{
    const app::EntryTreeModel &model = *m_frame.treeModel();
    const QModelIndex p = node(1);
    ASSERT_TRUE(p.isValid());
    EXPECT_TRUE(model.hasChildren(p));
    // The expand arrow shows (hasChildren), but no child rows are made yet.
    EXPECT_EQ(model.rowCount(p), 0);
    EXPECT_FALSE(node(2).isValid());

    m_frame.topicsView()->expand(p);
    // Only the top level is sorted: the sub-entries keep the order they were made in.
    EXPECT_EQ(test::rowTitles(model, p), (std::vector<std::string>{"b", "a"}));
    // "a" was made after "b", so it stays in row 1 below "P".
    EXPECT_EQ(node(3).parent(), p);
    EXPECT_EQ(node(3).row(), 1);
}

TEST_F(StructuredTree, orphanShowsAtTheTopLevel)
{
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"P", "Q", "Waise"}));
    // Setting the book moved the dangling parent back to 0 without marking the book modified.
    EXPECT_EQ(core::asStruct(*m_book.entryAt(4))->parent, 0);
    EXPECT_FALSE(m_book.modified);
}

TEST_F(StructuredTree, deletedSubEntryStaysHidden)
{
    m_frame.topicsView()->expand(node(1));
    // Both steps are needed: the book deletes the entry and the frame drops its node.
    m_book.deleteEntry(m_book.entryAt(1));
    m_frame.removeNode(2);
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel(), node(1)), std::vector<std::string>{"a"});

    m_frame.topicsView()->collapse(node(1));
    m_frame.topicsView()->expand(node(1));
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel(), node(1)), std::vector<std::string>{"a"});

    // Switching away and back rebuilds the tree, and the deleted "b" must still stay out.
    m_frame.setBook(&m_other);
    m_frame.setBook(&m_book);
    m_frame.topicsView()->expand(node(1));
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel(), node(1)), std::vector<std::string>{"a"});
}

TEST_F(StructuredTree, addEntryBelowCollapsedParentExpandsItAndSelectsTheNewChild)
{
    auto entry = m_book.makeEntry();
    entry->title = "neu";
    // Parent 1 is "P", which this test never expands.
    core::asStruct(*entry)->parent = 1;
    ASSERT_TRUE(m_frame.addEntry(std::move(entry)).ok());
    // The new entry is last in the list, so its id is read from the last index.
    const core::EntryID id = m_book.idOfIndex(m_book.entryCount() - 1);

    const QModelIndex p = node(1);
    EXPECT_TRUE(m_frame.topicsView()->isExpanded(p));
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel(), p), (std::vector<std::string>{"b", "a", "neu"}));
    EXPECT_EQ(m_frame.focusedEntryId(), id);
    EXPECT_TRUE(m_frame.topicsView()->selectionModel()->isSelected(node(id)));
    EXPECT_EQ(m_frame.helpPanel()->topicId(), id);
    // Adding through the frame marks the book modified.
    EXPECT_TRUE(m_book.modified);
}

TEST_F(StructuredTree, addEntryBelowAnExpandedParentAndAtTheTopLevel)
{
    m_frame.topicsView()->expand(node(1));
    auto child = m_book.makeEntry();
    child->title = "c";
    core::asStruct(*child)->parent = 1;
    ASSERT_TRUE(m_frame.addEntry(std::move(child)).ok());
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel(), node(1)), (std::vector<std::string>{"b", "a", "c"}));

    // A new top-level entry stands at the end until the next sort.
    auto top = m_book.makeEntry();
    top->title = "A";
    ASSERT_TRUE(m_frame.addEntry(std::move(top)).ok());
    const core::EntryID id = m_book.idOfIndex(m_book.entryCount() - 1);
    // "A" would sort first, yet it stands after "Waise".
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"P", "Q", "Waise", "A"}));
    EXPECT_EQ(m_frame.focusedEntryId(), id);
    EXPECT_EQ(m_frame.helpPanel()->topicId(), id);
}

TEST_F(StructuredTree, subEntryBelowANeverShownParentGetsANode)
{
    // "b" (2) gets a child while "P" was never expanded: both levels open.
    auto entry = m_book.makeEntry();
    entry->title = "Enkel";
    core::asStruct(*entry)->parent = 2;
    ASSERT_TRUE(m_frame.addEntry(std::move(entry)).ok());
    const core::EntryID id = m_book.idOfIndex(m_book.entryCount() - 1);
    ASSERT_TRUE(node(id).isValid());
    EXPECT_EQ(m_frame.focusedEntryId(), id);
    // The node of the parent "b" (id 2) is expanded too, not only "P".
    EXPECT_TRUE(m_frame.topicsView()->isExpanded(node(2)));
}

// Following a link, a search hit or the history to an entry below a collapsed (or never
// expanded) parent opens the parents and selects that entry's node, also from another book.
TEST_F(StructuredTree, shownEntryBelowACollapsedParentGetsItsNodeSelected)
{
    // First from this book with "Waise" selected and "P" collapsed, then starting from book "O".
    for (bool fromOtherBook : {false, true}) {
        m_frame.setBook(fromOtherBook ? &m_other : &m_book);
        // In book "O" the only entry is "x", at index 0.
        m_frame.selectNode(node(fromOtherBook ? m_other.idOfIndex(0) : 4));
        if (!fromOtherBook)
            m_frame.topicsView()->collapse(node(1));
        m_frame.helpPanel()->setTopicId(3); // "a" below "P"
        // In both rounds the frame is expected to end on book "S".
        ASSERT_EQ(m_frame.currentBook(), &m_book) << fromOtherBook;
        ASSERT_TRUE(node(3).isValid()) << fromOtherBook;
        EXPECT_TRUE(m_frame.topicsView()->isExpanded(node(1))) << fromOtherBook;
        EXPECT_EQ(m_frame.focusedEntryId(), 3) << fromOtherBook;
        const QModelIndexList selected = m_frame.topicsView()->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1) << fromOtherBook;
        EXPECT_EQ(app::EntryTreeModel::entryId(selected.first()), 3) << fromOtherBook;
    }
}

TEST_F(StructuredTree, draggedEntryCarriesItsIdOnlyWhenTheBookCanChange)
{
    app::EntryTreeModel &model = *m_frame.treeModel();
    const QModelIndex q = node(4);
    EXPECT_TRUE(model.flags(q) & Qt::ItemIsDragEnabled);
    std::unique_ptr<QMimeData> mime(model.mimeData({q}));
    ASSERT_TRUE(mime);
    // The MIME data carries the entry id as decimal text: "4" for "Q".
    EXPECT_EQ(mime->data(app::EntryTreeModel::kEntryMimeType), QByteArray("4"));
    // The shell moves the entry; the tree never removes the row by itself after a move.
    EXPECT_FALSE(model.removeRows(q.row(), 1));
    // The tree itself accepts no drops.
    EXPECT_FALSE(m_frame.topicsView()->acceptDrops());

    core::Book &locked = test::addBook(m_lexicon, "L", {{"x"}});
    // In a book that may not change, the rows lose the drag flag and the view turns dragging off.
    locked.mayChange = false;
    m_frame.setBook(&locked);
    EXPECT_FALSE(model.flags(node(locked.idOfIndex(0))) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(m_frame.topicsView()->dragEnabled());
}

} // namespace
