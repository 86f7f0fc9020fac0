// The entry tree as the view believes it must always equal the book: after every kind of change
// the rows the view walks, the rows the model reports and the entries of the book agree.

#include "bookviewtestutil.h"

#include "core/bookview/entrytreeindex.h"
#include "core/shell/booklifecycle.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using namespace kiv;
using test::EntryFields;

// One shown row: its depth (0 at the top level) and entry id. operator== lets whole row lists be
// compared.
struct Row {
    int depth;
    core::EntryID id;
    bool operator==(const Row &) const = default;
};

// Printed in failure messages as "depth:id", for example "2:3" for "Gasse".
std::ostream &operator<<(std::ostream &out, const Row &row) { return out << row.depth << ":" << row.id; }

int depthOf(QModelIndex index)
{
    // Counts ancestors: "Gasse" below "Alfama" below "Lissabon" gives 2.
    int depth = 0;
    for (index = index.parent(); index.isValid(); index = index.parent())
        ++depth;
    return depth;
}

// What the view shows, from its own layout: a row the model took out without telling the view
// shows up here twice or in the wrong place.
std::vector<Row> viewRows(QTreeView &view)
{
    std::vector<Row> rows;
    // indexBelow follows the view's own layout in display order, only into expanded rows.
    for (QModelIndex at = view.model()->index(0, 0); at.isValid(); at = view.indexBelow(at)) {
        rows.push_back({depthOf(at), app::EntryTreeModel::entryId(at)});
        // Stops after 1001 rows, so a layout that loops still ends.
        if (rows.size() > 1000)
            break; // a cycle in a broken layout
    }
    return rows;
}

// What the model reports, walking the expanded nodes.
void modelRows(const QTreeView &view, const QModelIndex &parent, int depth, std::vector<Row> &rows)
{
    const QAbstractItemModel &model = *view.model();
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        rows.push_back({depth, app::EntryTreeModel::entryId(child)});
        // Descends only into expanded nodes, in the same order as viewRows, so the two lists can
        // be compared directly.
        if (view.isExpanded(child))
            modelRows(view, child, depth + 1, rows);
    }
}

// The model against the book: the top level holds exactly the live top-level entries, the
// children of a fetched node exactly its live children in list order, nothing twice.
void expectModelEqualsBook(const app::EntryTreeModel &model, const core::Book &book)
{
    std::set<core::EntryID> expectedTop;
    for (int i = 0; i < book.entryCount(); ++i)
        if (book.entryAt(i)->isTopLevel())
            expectedTop.insert(book.idOfIndex(i));
    std::set<core::EntryID> top;
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_TRUE(top.insert(app::EntryTreeModel::entryId(model.index(row, 0))).second) << "twice: row " << row;
    EXPECT_EQ(top, expectedTop);

    // A stack of nodes still to check; each fetched node pushes its children.
    std::vector<QModelIndex> pending;
    for (int row = 0; row < model.rowCount(); ++row)
        pending.push_back(model.index(row, 0));
    while (!pending.empty()) {
        const QModelIndex node = pending.back();
        pending.pop_back();
        const core::EntryID id = app::EntryTreeModel::entryId(node);
        // In a void helper, ASSERT_NE returns from the helper on failure, before the null entry is
        // used.
        ASSERT_NE(book.entryById(id), nullptr);
        EXPECT_FALSE(book.entryById(id)->deleted) << id;
        // The row the view sees must match the row the tree index keeps for that id.
        EXPECT_EQ(node.row(), model.treeIndex().rowOf(id));
        if (!model.childrenFetched(id))
            continue;
        std::vector<core::EntryID> expected;
        // Expected children in book list order; entries for which asStruct gives null are skipped.
        for (int i = 0; i < book.entryCount(); ++i) {
            const core::StructEntry *s = core::asStruct(*book.entryAt(i));
            if (s && !s->deleted && s->parent == id)
                expected.push_back(book.idOfIndex(i));
        }
        std::vector<core::EntryID> shown;
        for (int row = 0; row < model.rowCount(node); ++row) {
            const QModelIndex child = model.index(row, 0, node);
            EXPECT_EQ(child.parent(), node);
            shown.push_back(app::EntryTreeModel::entryId(child));
            pending.push_back(child);
        }
        EXPECT_EQ(shown, expected) << "children of " << id;
    }
}

bool topLevelSorted(const app::EntryTreeModel &model, const core::Book &book)
{
    for (int row = 1; row < model.rowCount(); ++row) {
        const core::Entry *a = book.entryById(app::EntryTreeModel::entryId(model.index(row - 1, 0)));
        const core::Entry *b = book.entryById(app::EntryTreeModel::entryId(model.index(row, 0)));
        // A positive result means that pair is out of order; zero or one rows always count as
        // sorted.
        if (core::compareEntryNodes(a, b) > 0)
            return false;
    }
    return true;
}

// A structured book: 1 "Lissabon" with 2 "Alfama" (with 3 "Gasse") and 4 "Belem"; 5 "Zürich";
// 6 "Madrid" with 7 "Prado"; 8 "Bern"; 9 "Athen". A second book "Ziel" receives dropped entries.
struct Fixture {
    // Unstructured, every parent is 0 and the book is nine top-level entries; structured, "Alfama"
    // and "Belem" lie below 1, "Gasse" below 2 and "Prado" below 6.
    Fixture(bool structured)
        : book(test::addBook(lexicon, "Orte",
                             {{"Lissabon"},
                              {"Alfama", "", false, structured ? 1 : 0},
                              {"Gasse", "", false, structured ? 2 : 0},
                              {"Belem", "", false, structured ? 1 : 0},
                              {"Z\xFCrich"},
                              {"Madrid"},
                              {"Prado", "", false, structured ? 6 : 0},
                              {"Bern"},
                              {"Athen"}},
                             structured)),
          target(test::addBook(lexicon, "Ziel", {{"x"}}))
    {
        frame.setLexicon(&lexicon);
        frame.resize(700, 500);
        // The frame is sized and shown, so the view has a real layout for viewRows to walk.
        frame.show();
        frame.setBook(&book);
        // Made after setBook, so it watches the loaded model through each change; in Warning mode
        // it reports problems as Qt warnings.
        tester = std::make_unique<QAbstractItemModelTester>(frame.treeModel(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    QTreeView &view() { return *frame.topicsView(); }
    QModelIndex node(core::EntryID id) { return frame.findNode(id); }
    void expandAll()
    {
        // Id 1 comes before id 2, so "Alfama" has a node by the time it is expanded; in a flat
        // book these nodes have no children.
        for (core::EntryID id : {1, 2, 6})
            if (node(id).isValid())
                view().expand(node(id));
    }
    void select(core::EntryID id) { frame.selectNode(node(id)); }
    void deleteEntry(core::EntryID id)
    {
        // The book deletes the entry first, then the frame removes the node.
        book.deleteEntry(book.entryById(id));
        frame.removeNode(id);
        book.markModified();
    }

    core::Lexicon lexicon;
    core::Book &book;
    core::Book &target;
    app::LexiconFrame frame;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

struct ChangeCase {
    const char *name;
    bool structured;
    bool expanded; // the parents are expanded before the change
    std::function<void(Fixture &)> change;
    // False only for the addTop cases, where "Aachen" stays at the end.
    bool sortedAfter = true; // a new top-level entry stands at the end until the next sort
};

void PrintTo(const ChangeCase &c, std::ostream *out) { *out << c.name; }

class TreeFollowsBook : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(TreeFollowsBook, viewModelAndBookAgreeAfterTheChange)
{
    Fixture f(GetParam().structured);
    if (GetParam().expanded)
        f.expandAll();
    // "Zürich" (5) is selected before each change, so flatDeleteSelected removes the selected row.
    f.select(5);
    GetParam().change(f);
    // Lets queued view work run before the view's rows are read.
    QCoreApplication::processEvents();

    std::vector<Row> fromModel;
    modelRows(f.view(), {}, 0, fromModel);
    // The view's layout and the model's expanded rows must list the same depth and id pairs.
    EXPECT_EQ(viewRows(f.view()), fromModel);
    expectModelEqualsBook(*f.frame.treeModel(), f.book);
    if (GetParam().sortedAfter) {
        EXPECT_TRUE(topLevelSorted(*f.frame.treeModel(), f.book));
    }
    // At most one row is selected, and it names a live entry.
    const QModelIndexList selected = f.view().selectionModel()->selectedIndexes();
    // Zero selected rows are allowed.
    EXPECT_LE(selected.size(), 1);
    for (const QModelIndex &index : selected)
        EXPECT_FALSE(f.book.entryById(app::EntryTreeModel::entryId(index))->deleted);
}

void addTop(Fixture &f)
{
    auto entry = f.book.makeEntry();
    // "Aachen" would sort first, so the top level is left unsorted after this add.
    entry->title = "Aachen";
    ASSERT_TRUE(f.frame.addEntry(std::move(entry)).ok());
}

void addBelow(Fixture &f, core::EntryID parent)
{
    auto entry = f.book.makeEntry();
    entry->title = "Neu";
    core::asStruct(*entry)->parent = parent;
    ASSERT_TRUE(f.frame.addEntry(std::move(entry)).ok());
}

void rename(Fixture &f, core::EntryID id, const char *title)
{
    f.select(id);
    // Saving the entry with a new title and its old text acts as a rename.
    f.frame.helpPanel1TopicSave(f.frame.helpPanel(), id, title, f.book.entryById(id)->text);
}

void drop(Fixture &f, core::EntryID id)
{
    // Moves the entry into "Ziel", then drops its node in this tree.
    ASSERT_TRUE(core::moveEntryToBook(f.book, id, f.target).status.ok());
    f.frame.removeNode(id);
}

void toggleHeading(Fixture &f, core::EntryID id)
{
    // The entry is selected first, so the heading change applies to it.
    f.select(id);
    f.frame.titel1Click();
}

// Worked resort: in the tree "Lissabon" renamed "Aveiro" moves between "Athen" and "Bern", since
// 'T' < 'V'. In the flat book "Athen" renamed "Zagreb" sorts before "Zürich", since 'A' (0x41) is
// below 0xFC.
const ChangeCase kChanges[] = {
    {"flatAdd", false, false, addTop, false},
    {"flatDeleteSelected", false, false, [](Fixture &f) { f.deleteEntry(5); }},
    {"flatDeleteFirstThenAnother", false, false, [](Fixture &f) { f.deleteEntry(9); f.deleteEntry(1); }},
    {"flatRenameResorts", false, false, [](Fixture &f) { rename(f, 9, "Zagreb"); }},
    {"flatDrop", false, false, [](Fixture &f) { drop(f, 8); }},
    {"flatHeading", false, false, [](Fixture &f) { toggleHeading(f, 9); }},
    {"treeAdd", true, true, addTop, false},
    {"treeAddBelowExpanded", true, true, [](Fixture &f) { addBelow(f, 2); }},
    {"treeAddBelowCollapsed", true, false, [](Fixture &f) { addBelow(f, 6); }},
    {"treeDeleteSubtreeExpanded", true, true, [](Fixture &f) { f.deleteEntry(1); }},
    {"treeDeleteSubtreeCollapsed", true, false, [](Fixture &f) { f.deleteEntry(1); }},
    {"treeDeleteChild", true, true, [](Fixture &f) { f.deleteEntry(2); }},
    {"treeDeleteChildThenParent", true, true, [](Fixture &f) { f.deleteEntry(3); f.deleteEntry(1); }},
    {"treeRenameResorts", true, true, [](Fixture &f) { rename(f, 1, "Aveiro"); }},
    {"treeRenameChild", true, true, [](Fixture &f) { rename(f, 4, "Aaa"); }},
    {"treeDropSubtree", true, true, [](Fixture &f) { drop(f, 6); }},
    {"treeDropChild", true, true, [](Fixture &f) { drop(f, 2); }},
    {"treeHeading", true, true, [](Fixture &f) { toggleHeading(f, 8); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, TreeFollowsBook, ::testing::ValuesIn(kChanges),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
