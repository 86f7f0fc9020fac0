#include "shelltestutil.h"

#include "app/bookview/entrytreemodel.h"
#include "app/bookview/lexiconframe.h"
#include "app/shell/librarypane.h"
#include "app/shell/mainactions.h"

#include "core/shell/booklifecycle.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include <functional>
#include <ostream>

using namespace kiv;

namespace {

// Two books, "Erstes" shown; each case reaches the shown book again in another way and checks that
// the panel and the tree still agree.
class BookNavigatorTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        test::writeBook(m_library.file("a.kiv"), {"Erstes", "Test", {"A", "B", "C"}});
        test::writeBook(m_library.file("b.kiv"), {"Zweites", "Test", {"X", "Y"}});
    }

    app::LexiconFrame &frame() const { return *m_window->lexiconFrame(); }

    core::EntryID idOf(const std::string &book, const std::string &title) const
    {
        core::Book *b = bookNamed(book);
        for (int i = 0; b && i < b->entryCount(); ++i)
            if (b->entryAt(i)->title == title)
                return b->idOfIndex(i);
        return 0;
    }
    std::vector<core::EntryID> selectedIds() const
    {
        std::vector<core::EntryID> ids;
        for (const QModelIndex &node : frame().topicsView()->selectionModel()->selectedIndexes())
            ids.push_back(app::EntryTreeModel::entryId(node));
        return ids;
    }
    // The entry on display is the one selected in the tree, with its title over the text.
    void expectShown(const std::string &book, const std::string &title) const
    {
        const core::EntryID id = idOf(book, title);
        EXPECT_EQ(frame().currentBook(), bookNamed(book));
        EXPECT_TRUE(m_window->isBookViewShown());
        EXPECT_EQ(frame().helpPanel()->topicId(), id);
        EXPECT_EQ(frame().helpPanel()->caption(), title);
        EXPECT_EQ(selectedIds(), std::vector<core::EntryID>{id});
    }
    void clickButton(const std::string &book) { m_window->libraryPane()->bookButton(bookNamed(book))->click(); }
    void rightClickButton(const std::string &book)
    {
        QPushButton *button = m_window->libraryPane()->bookButton(bookNamed(book));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &event);
        m_window->actions()->bookButtonMenu()->hide();
    }
};

struct WayIn {
    const char *name;
    // The entry on display before: the first one, or one further down.
    const char *before;
    std::function<void(BookNavigatorTest &)> go;
};

void PrintTo(const WayIn &way, std::ostream *os) { *os << way.name; }

class BookNavigatorWayInTest : public BookNavigatorTest, public testing::WithParamInterface<WayIn> {
public:
    // For the table below, which cannot reach the protected helpers.
    void click(const std::string &book) { clickButton(book); }
    void rightClick(const std::string &book) { rightClickButton(book); }
    app::MainWindow &window() { return *m_window; }
    void addBookFinds(const std::string &book)
    {
        core::Book *found = bookNamed(book);
        m_window->setAddBookRunner([found] {
            core::AddBookResult result;
            result.kind = core::AddBookResult::Kind::AlreadyInLibrary;
            result.book = found;
            return result;
        });
        m_window->actions()->action(core::ActionId::FileOpen)->trigger();
    }
    std::string file(const char *name) { return m_library.file(name); }
};

// Every way that shows a book with its first entry ends on that entry, even when the book and
// the entry were on display already (then no selection change arrives to show it again).
TEST_P(BookNavigatorWayInTest, showsTheFirstEntry_neverABlankPanelWithARowSelected)
{
    startWindow();
    settle();
    clickButton("Erstes");
    expectShown("Erstes", "A");
    if (std::string(GetParam().before) != "A") {
        frame().selectNode(frame().findNode(idOf("Erstes", GetParam().before)));
        expectShown("Erstes", GetParam().before);
    }
    GetParam().go(*this);
    expectShown("Erstes", "A");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BookNavigatorWayInTest,
    testing::Values(
        WayIn{"clickOnTheShownFirstEntry", "A", [](BookNavigatorTest &t) {
                  static_cast<BookNavigatorWayInTest &>(t).click("Erstes");
              }},
        WayIn{"clickOnAnotherEntry", "C", [](BookNavigatorTest &t) {
                  static_cast<BookNavigatorWayInTest &>(t).click("Erstes");
              }},
        WayIn{"rightClickOnTheShownFirstEntry", "A", [](BookNavigatorTest &t) {
                  static_cast<BookNavigatorWayInTest &>(t).rightClick("Erstes");
              }},
        WayIn{"clickTwice", "A", [](BookNavigatorTest &t) {
                  static_cast<BookNavigatorWayInTest &>(t).click("Erstes");
                  static_cast<BookNavigatorWayInTest &>(t).click("Erstes");
              }},
        WayIn{"otherBookAndBack", "B", [](BookNavigatorTest &t) {
                  static_cast<BookNavigatorWayInTest &>(t).click("Zweites");
                  static_cast<BookNavigatorWayInTest &>(t).click("Erstes");
              }},
        WayIn{"addBookFindsTheShownBook", "A", [](BookNavigatorTest &t) {
                  static_cast<BookNavigatorWayInTest &>(t).addBookFinds("Erstes");
              }},
        WayIn{"secondStartOpensTheShownBooksFile", "A", [](BookNavigatorTest &t) {
                  auto &test = static_cast<BookNavigatorWayInTest &>(t);
                  test.window().openFiles({QString::fromStdString(test.file("a.kiv"))});
              }}),
    [](const testing::TestParamInfo<WayIn> &info) { return std::string(info.param.name); });

// "Eigenschaften ..." shows the book again without choosing an entry: the one on display stays,
// whether or not the pane was rebuilt.
TEST_F(BookNavigatorTest, properties_keepTheEntryOnDisplay)
{
    startWindow();
    settle();
    clickButton("Erstes");
    frame().selectNode(frame().findNode(idOf("Erstes", "B")));
    expectShown("Erstes", "B");

    m_window->setBookDialogRunner([](core::Book &, bool, bool *changed) {
        *changed = false;
        return true;
    });
    m_window->actions()->action(core::ActionId::EditProperties)->trigger();
    expectShown("Erstes", "B");

    m_window->setBookDialogRunner([](core::Book &book, bool, bool *changed) {
        book.setName("Umbenannt");
        *changed = true;
        return true;
    });
    m_window->actions()->action(core::ActionId::EditProperties)->trigger();
    expectShown("Umbenannt", "B");
}

// Leaving the shown entry through its own book's button commits what was typed into it, and the
// panel shows the entry as stored.
TEST_F(BookNavigatorTest, clickOnTheShownBook_keepsWhatWasTypedIntoTheShownEntry)
{
    startWindow();
    settle();
    clickButton("Erstes");
    app::HelpPanel *panel = frame().helpPanel();
    panel->setEditMode(app::EditMode::EditText);
    panel->insertText("Neu getippt");
    ASSERT_TRUE(panel->isModified());
    clickButton("Erstes");
    EXPECT_NE(bookNamed("Erstes")->entryById(idOf("Erstes", "A"))->text.find("Neu getippt"), std::string::npos);
    EXPECT_TRUE(bookNamed("Erstes")->modified);
    expectShown("Erstes", "A");
    EXPECT_NE(panel->text().find("Neu getippt"), std::string::npos);
}

} // namespace
