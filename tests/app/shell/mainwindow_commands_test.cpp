/*
 * Drives a started main window over temporary library folders and checks its commands from end to
 * end. The tests cover idle indexing and status panels, enabling rules refreshed when the loop is
 * idle, back and forward history with its menus and across a restart, font steps, save-all and
 * autosave, and moving, deleting, creating and undoing entries. They also cover book deletion and
 * properties, the tray, copy permission, and adding and opening book files. The fixture supplies
 * startWindow, settle, bookNamed, the library folder and the recorded message boxes, and the
 * helpers here read actions, select nodes by title and list top-level titles.
 */
#include "shelltestutil.h"

#include "app/bookview/entrytreemodel.h"
#include "app/bookview/lexiconframe.h"
#include "app/shell/librarypane.h"
#include "app/shell/mainactions.h"
#include "app/shell/qtcodec.h"
#include "app/search/searchframe.h"
#include "app/shell/startframe.h"
#include "app/shell/traycontrol.h"

#include <QAction>
#include <QActionGroup>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QStackedWidget>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>

using namespace kiv;
using A = core::ActionId;

namespace {

// Shortcuts over the fixture's window; each one goes through m_window, so it is usable only after
// startWindow.
class MainWindowCommandsTest : public kiv::test::MainWindowFixture {
protected:
    bool enabled(A id) const { return m_window->actions()->action(id)->isEnabled(); }
    void trigger(A id) { m_window->actions()->action(id)->trigger(); }
    app::LexiconFrame &frame() const { return *m_window->lexiconFrame(); }

    // Scans the book's entries for a title that is not deleted and returns its EntryID. The result
    // is 0 when the book or title is not found, and tests use that to assert an entry is gone.
    core::EntryID idOf(const std::string &book, const std::string &title) const
    {
        core::Book *b = bookNamed(book);
        for (int i = 0; b && i < b->entryCount(); ++i)
            if (b->entryAt(i)->title == title && !b->entryAt(i)->deleted)
                return b->idOfIndex(i);
        return 0;
    }
    void select(const std::string &book, const std::string &title)
    {
        // Goes from title to EntryID to tree index, so tests select by what the user reads instead
        // of by row.
        frame().selectNode(frame().findNode(idOf(book, title)));
    }
    std::vector<std::string> treeTitles() const
    {
        std::vector<std::string> titles;
        const QAbstractItemModel &model = *frame().treeModel();
        for (int row = 0; row < model.rowCount(); ++row)
            titles.push_back(app::toCp1252(model.index(row, 0).data().toString()));
        return titles;
    }
};

} // namespace

TEST_F(MainWindowCommandsTest, idleHandler_indexesWithHashing_thenShowsTheClock)
{
    std::vector<std::string> titles;
    // 250 entries per book give the indexer real work in each book.
    for (int i = 0; i < 250; ++i)
        titles.push_back("Begriff " + std::to_string(i));
    test::writeBook(m_library.file("a.kiv"), {"Gross", "Test", titles});
    app::MainWindow &window = startWindow();
    settle();
    EXPECT_TRUE(window.lexicon()->indexingDone());

    // A book added later with entries makes the indexer work again.
    test::writeBook(m_library.file("b.kiv"), {"Später", "Test", titles});
    auto later = std::make_unique<core::Book>(m_library.file("b.kiv"));
    ASSERT_TRUE(later->load());
    core::Book &added = window.lexicon()->addBook(std::move(later));
    // One direct idle pass, while the added book still waits for indexing, returns false and puts
    // the hashing text into status panel 0.
    EXPECT_FALSE(window.idleHandler());
    EXPECT_EQ(window.statusPanel(0)->text(), QStringLiteral("hashing..."));
    // Once the book has its button, idle work is reported pending, and settle runs it to the end
    // and clears panel 0.
    window.addBookButton(&added);
    EXPECT_TRUE(window.idleWorkPending());
    settle();
    EXPECT_TRUE(window.lexicon()->indexingDone());
    EXPECT_FALSE(window.idleWorkPending());
    EXPECT_EQ(window.statusPanel(0)->text(), QString());
    // Panel 3 then shows the clock as day.month.year hour:minute followed by five spaces and
    // aligned right; the pattern pins that layout and its padding.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d     $"))
                    .match(window.statusPanel(3)->text())
                    .hasMatch())
        << window.statusPanel(3)->text().toStdString();
    EXPECT_TRUE(window.statusPanel(3)->alignment() & Qt::AlignRight);
}

TEST_F(MainWindowCommandsTest, enablingRules_followTheShownBook_onceTheLoopIsIdle)
{
    test::writeBook(m_library.file("a.kiv"), {"Offen", "Test", {"A", "B"}});
    // The two extra false flags give a book that, as checked at the end, allows neither new nor
    // delete but still allows properties.
    test::writeBook(m_library.file("b.kiv"), {"Gesperrt", "Test", {"X"}, false, false});
    app::MainWindow &window = startWindow();
    settle();
    // Before any book is shown, the entry, history and export actions are all off, while search,
    // book delete and the ticked library and toolbar items are on.
    for (A id : {A::EditNewEntry, A::EditDeleteEntry, A::EditProperties, A::FilePublish, A::BrowseBack,
                 A::BrowseForward, A::FileExport, A::FileExportHelp})
        EXPECT_FALSE(enabled(id)) << core::actionInfo(id).name;
    EXPECT_TRUE(enabled(A::EditSearch));
    EXPECT_TRUE(enabled(A::FileDelete));
    EXPECT_TRUE(window.actions()->action(A::BookList)->isChecked());
    EXPECT_TRUE(window.actions()->action(A::ToolbarStandard)->isChecked());

    window.libraryPane()->bookButton(bookNamed("Offen"))->click();
    settle();
    for (A id : {A::EditNewEntry, A::EditDeleteEntry, A::EditProperties, A::FilePublish, A::FileExportHelp})
        EXPECT_TRUE(enabled(id)) << core::actionInfo(id).name;

    // A selection cleared by the program, with no input event, still reaches the rules.
    frame().topicsView()->selectionModel()->clearSelection();
    settle();
    EXPECT_FALSE(enabled(A::EditDeleteEntry));

    // A menu that opens before the loop was idle again still shows the rules as they are now.
    select("Offen", "A");
    // aboutToShow is emitted directly, without settle, so the menu must re-evaluate the rules
    // itself before it opens.
    emit window.actions()->entryTreeMenu()->aboutToShow();
    EXPECT_TRUE(enabled(A::EditDeleteEntry));

    window.libraryPane()->bookButton(bookNamed("Gesperrt"))->click();
    settle();
    EXPECT_FALSE(enabled(A::EditNewEntry));
    EXPECT_FALSE(enabled(A::EditDeleteEntry));
    EXPECT_TRUE(enabled(A::EditProperties));
}

TEST_F(MainWindowCommandsTest, history_backForwardAndTheirMenus)
{
    test::writeBook(m_library.file("a.kiv"), {"Buch", "Test", {"A", "B", "C", "D"}});
    app::MainWindow &window = startWindow();
    // After visiting A to D, D is shown and the back menu offers the three before it.
    for (const char *title : {"A", "B", "C", "D"})
        window.goToTopic(idOf("Buch", title), false);
    settle();
    EXPECT_TRUE(enabled(A::BrowseBack));
    EXPECT_FALSE(enabled(A::BrowseForward));
    EXPECT_EQ(window.actions()->backButton()->menu(), window.actions()->backMenu());

    QMenu *back = window.actions()->backMenu();
    // The back menu is filled only when it is about to show, nearest first: C, B, A, each with an
    // icon.
    emit back->aboutToShow();
    ASSERT_EQ(back->actions().size(), 3);
    EXPECT_EQ(back->actions()[0]->text(), QStringLiteral("C"));
    EXPECT_EQ(back->actions()[2]->text(), QStringLiteral("A"));
    EXPECT_FALSE(back->actions()[0]->icon().isNull());
    // Choosing B leaves back as A, B, with the shown entry last, and moves C and D to forward,
    // whose menu then lists C first.
    back->actions()[1]->trigger(); // B
    EXPECT_EQ(frame().helpPanel()->topicId(), idOf("Buch", "B"));
    EXPECT_EQ(frame().history().back(), (std::vector<core::EntryID>{idOf("Buch", "A"), idOf("Buch", "B")}));
    settle();
    EXPECT_TRUE(enabled(A::BrowseForward));

    QMenu *forward = window.actions()->forwardMenu();
    emit forward->aboutToShow();
    ASSERT_EQ(forward->actions().size(), 2);
    EXPECT_EQ(forward->actions()[0]->text(), QStringLiteral("C"));
    trigger(A::BrowseForward);
    EXPECT_EQ(frame().helpPanel()->topicId(), idOf("Buch", "C"));
    trigger(A::BrowseBack);
    EXPECT_EQ(frame().helpPanel()->topicId(), idOf("Buch", "B"));
    // Forward to C and back again to B leaves forward at two entries, C and D.
    EXPECT_EQ(frame().history().forward().size(), 2u);

    // Drawing the entry anew in another size is an ordinary visit: the forward list empties.
    window.setFontSize(2);
    EXPECT_TRUE(frame().history().forward().empty());
}

TEST_F(MainWindowCommandsTest, fontSteps_setTextAndTitleSizes_andAnyOtherNumberIsOnlyKept)
{
    app::MainWindow &window = startWindow();
    app::HelpPanel *panel = frame().helpPanel();
    struct Step {
        int step;
        const char *caption;
        int text;
        int title;
    };
    // Each step pairs its menu caption with the body and title point sizes the help panel must
    // use; step 1 gives 7 and 11 points.
    const Step steps[] = {{1, "Sehr klein", 7, 11}, {2, "Kleiner", 8, 12}, {3, "Mittel", 9, 14},
                          {4, "Gr\xF6\xDF" "er", 11, 17}, {5, "Sehr gro\xDF", 14, 21}};
    for (const Step &s : steps) {
        QAction *item = window.actions()->fontItem(s.step);
        ASSERT_NE(item, nullptr);
        // The captions are written in the code page here and converted with toQString before they
        // are compared with the item text.
        EXPECT_EQ(item->text(), app::toQString(s.caption));
        item->trigger();
        EXPECT_TRUE(item->isChecked()) << s.caption;
        EXPECT_EQ(panel->font().pointSize(), s.text) << s.caption;
        EXPECT_EQ(panel->topicFont().pointSize(), s.title) << s.caption;
        EXPECT_EQ(window.fontSize(), s.step);
    }
    // 6 matches no step, so no font item stays ticked and the panel keeps the sizes last applied
    // (14 points from step 5), yet 6 is still what the settings hold.
    window.setFontSize(6);
    for (QAction *item : window.actions()->fontGroup()->actions())
        EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(panel->font().pointSize(), 14);
    EXPECT_EQ(window.currentSettings().fontSize, 6);
}

TEST_F(MainWindowCommandsTest, saveAll_asksForUnnamedBooks_andAutosaveIsSkippedWhileASaveRuns)
{
    app::MainWindow &window = startWindow();
    auto unnamed = std::make_unique<core::Book>();
    unnamed->setName("Ohne Datei");
    core::Book &book = window.lexicon()->addBook(std::move(unnamed));
    // The book has a name but no file, so save-all must ask where to write it.
    book.markModified();

    int asked = 0;
    core::SaveAll::Result inner;
    // The handler takes the place of the save dialog. While it runs, the autosave timer fires and
    // save-all is called again. inner.skipped and asked staying at 1 show that neither nested call
    // prompts or saves while the outer save runs.
    window.setSaveFileNameHandler([&](const QString &title, const QString &) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(title, QStringLiteral("Buch \"Ohne Datei\" speichern"));
        window.autosaveTimerTimer(); // the timer fires while the dialog is open
        inner = window.fileSaveAll();
        return QString::fromStdString(m_library.file("ohne")); // typed without the extension
    });
    // The path returned without an extension is stored with .kiv added, and the book is written
    // and no longer modified.
    const core::SaveAll::Result result = window.fileSaveAll();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(inner.skipped);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(book.fileName, m_library.file("ohne.kiv"));
    EXPECT_FALSE(book.modified);
    EXPECT_TRUE(std::filesystem::exists(m_library.file("ohne.kiv")));

    // Cancelled: the book stays unnamed and is offered again next time.
    auto second = std::make_unique<core::Book>();
    second->setName("Noch eins");
    core::Book &other = window.lexicon()->addBook(std::move(second));
    // Answering nullopt cancels; both save-all and the autosave tick prompt for the unnamed book,
    // so asked goes from 1 to 3 and its file name stays empty.
    window.setSaveFileNameHandler([&](const QString &, const QString &) { ++asked; return std::nullopt; });
    window.fileSaveAll();
    window.autosaveTimerTimer();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(other.fileName.empty());
}

TEST_F(MainWindowCommandsTest, dropOnBookButton_movesTheFocusedEntry_andRefusesOwnOrLockedBooks)
{
    test::writeBook(m_library.file("a.kiv"), {"Quelle", "Test", {"A", "B", "C"}});
    test::writeBook(m_library.file("b.kiv"), {"Ziel", "Test", {"X"}});
    test::writeBook(m_library.file("c.kiv"), {"Gesperrt", "Test", {"Y"}, false, false});
    app::MainWindow &window = startWindow();
    window.showBook(bookNamed("Quelle"), true);
    window.goToTopic(idOf("Quelle", "B"), false);
    // Visiting B and then A puts B on the back history; after the move, no back entry may still
    // point at it.
    window.goToTopic(idOf("Quelle", "A"), false);
    select("Quelle", "B");
    const core::EntryID movedId = idOf("Quelle", "B");

    const QObject *tree = frame().topicsView()->viewport();
    // A drag is accepted only from the entry tree's viewport, onto a book other than the shown
    // one, and not onto the book that forbids changes.
    EXPECT_TRUE(window.outlookBtnDragOver(bookNamed("Ziel"), tree));
    EXPECT_FALSE(window.outlookBtnDragOver(bookNamed("Ziel"), window.libraryPane()));
    EXPECT_FALSE(window.outlookBtnDragOver(bookNamed("Quelle"), tree));
    EXPECT_FALSE(window.outlookBtnDragOver(bookNamed("Gesperrt"), tree));

    window.outlookBtnDragDrop(bookNamed("Gesperrt")); // refused: nothing moves
    EXPECT_EQ(treeTitles(), (std::vector<std::string>{"A", "B", "C"}));

    // The pane's signal runs the drop: B leaves the source tree, focus moves to C, its following
    // sibling, and Ziel gets a B and is marked modified, while the source stays on screen.
    emit window.libraryPane()->entryDropped(bookNamed("Ziel"));
    EXPECT_EQ(treeTitles(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(frame().focusedEntryId(), idOf("Quelle", "C")); // the following sibling
    EXPECT_NE(idOf("Ziel", "B"), 0);
    EXPECT_TRUE(bookNamed("Ziel")->modified);
    EXPECT_EQ(frame().currentBook(), bookNamed("Quelle"));
    for (core::EntryID id : frame().history().back())
        EXPECT_NE(id, movedId);
    // Nothing is written until the next save.
    core::Book onDisk(m_library.file("b.kiv"));
    ASSERT_TRUE(onDisk.load());
    EXPECT_EQ(onDisk.entryCount(), 1);
}

TEST_F(MainWindowCommandsTest, deleteEntry_showsTheNextOne_leavesNothingSelected_andEmptiesTheLastBook)
{
    test::writeBook(m_library.file("a.kiv"), {"Buch", "Test", {"A", "B", "C"}});
    app::MainWindow &window = startWindow();
    window.showBook(bookNamed("Buch"), true);
    select("Buch", "B");
    settle();
    // Deleting B shows C next but leaves no row selected, so after settle the delete rule is off
    // and a second press takes nothing.
    trigger(A::EditDeleteEntry);
    EXPECT_EQ(treeTitles(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(frame().helpPanel()->topicId(), idOf("Buch", "C"));
    EXPECT_TRUE(frame().topicsView()->selectionModel()->selectedRows().isEmpty());
    settle();
    EXPECT_FALSE(enabled(A::EditDeleteEntry));
    trigger(A::EditDeleteEntry); // a second press takes nothing
    EXPECT_EQ(treeTitles(), (std::vector<std::string>{"A", "C"}));

    for (const char *title : {"A", "C"}) {
        select("Buch", title);
        settle();
        trigger(A::EditDeleteEntry);
    }
    // Deleting the last two leaves an empty tree, topic 0 and the panel in browse-only mode; the
    // book is marked modified but is not written.
    EXPECT_EQ(frame().topLevelCount(), 0);
    EXPECT_EQ(frame().helpPanel()->topicId(), 0);
    EXPECT_EQ(frame().helpPanel()->browserMode(), app::BrowserMode::BrowseOnly);
    EXPECT_TRUE(bookNamed("Buch")->modified);
}

TEST_F(MainWindowCommandsTest, newEntry_andSubEntry_startWithTheTitleBeingTyped)
{
    test::writeBook(m_library.file("a.kiv"), {"Baum", "Test", {"Wurzel"}, true});
    app::MainWindow &window = startWindow();
    window.showBook(bookNamed("Baum"), true);
    settle();
    ASSERT_TRUE(enabled(A::EditNewSubEntry));
    const core::EntryID root = idOf("Baum", "Wurzel");
    // The new sub-entry is appended as index 1 with the placeholder title, under the focused root;
    // it is focused and opened in title editing with the whole placeholder selected.
    trigger(A::EditNewSubEntry);
    core::Book &book = *bookNamed("Baum");
    ASSERT_EQ(book.entryCount(), 2);
    EXPECT_EQ(book.entryAt(1)->title, "<neu>");
    EXPECT_EQ(core::asStruct(*book.entryAt(1))->parent, root);
    EXPECT_EQ(frame().focusedEntryId(), book.idOfIndex(1));
    EXPECT_EQ(frame().helpPanel()->editMode(), app::EditMode::EditTitle);
    QLineEdit *title = frame().helpPanel()->findChild<QLineEdit *>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->selectedText(), QStringLiteral("<neu>")); // typing replaces the placeholder

    settle();
    // New entry, run after settle, makes a top-level entry with parent 0 even though the sub-entry
    // is focused, and shows it.
    trigger(A::EditNewEntry);
    ASSERT_EQ(book.entryCount(), 3);
    EXPECT_EQ(core::asStruct(*book.entryAt(2))->parent, 0);
    EXPECT_EQ(frame().helpPanel()->topicId(), book.idOfIndex(2));
}

TEST_F(MainWindowCommandsTest, deleteBook_asks_thenRemovesButtonAndFile)
{
    test::writeBook(m_library.file("a.kiv"), {"Weg", "Test", {"A"}});
    test::writeBook(m_library.file("b.kiv"), {"Bleibt", "Test", {"B"}});
    app::MainWindow &window = startWindow();
    window.showBook(bookNamed("Weg"), true);

    // m_answerYes is the fixture's reply to the confirmation question; answering no keeps both the
    // file and the button.
    m_answerYes = false;
    trigger(A::FileDelete);
    EXPECT_TRUE(std::filesystem::exists(m_library.file("a.kiv")));
    EXPECT_NE(window.libraryPane()->bookButton(bookNamed("Weg")), nullptr);

    m_answerYes = true;
    // Confirmed, the file is deleted and the book is only flagged removed, so bookNamed still
    // finds it; its button goes, and neither the book view nor the start frame is shown.
    trigger(A::FileDelete);
    EXPECT_FALSE(std::filesystem::exists(m_library.file("a.kiv")));
    EXPECT_TRUE(bookNamed("Weg")->removed);
    EXPECT_EQ(window.libraryPane()->bookButton(bookNamed("Weg")), nullptr);
    EXPECT_FALSE(window.isBookViewShown());
    EXPECT_NE(window.clientPages()->currentWidget(), static_cast<QWidget *>(window.startFrame()));
    // A third press finds no shown book, so nothing is deleted and no message is recorded; the
    // empty hint stays hidden while another book remains.
    trigger(A::FileDelete); // the removed book is not deleted twice
    EXPECT_TRUE(m_shown.empty());
    EXPECT_FALSE(window.libraryPane()->emptyHint()->isVisible());

    // With the last book gone the hint comes back, so that a first book is one click away.
    window.showBook(bookNamed("Bleibt"), true);
    trigger(A::FileDelete);
    EXPECT_EQ(window.libraryPane()->categoryBar()->count(), 0);
    EXPECT_TRUE(window.libraryPane()->emptyHint()->isVisible());
}

TEST_F(MainWindowCommandsTest, tray_hidesTheWindowBehindItsIcon_andRestoresIt)
{
    test::writeBook(m_library.file("a.kiv"), {"Buch", "Test", {"A"}});
    app::MainWindow &window = startWindow();
    app::TrayControl &tray = *window.tray();

    // The availability check takes the place of the platform's tray test; when it says no,
    // minimizeToTray returns false and the window stays visible.
    tray.setAvailabilityCheck([] { return false; });
    EXPECT_FALSE(tray.minimizeToTray(Qt::WindowMaximized));
    EXPECT_TRUE(window.isVisible()); // no notification area: the window stays reachable

    tray.setAvailabilityCheck([] { return true; });
    std::vector<QString> items;
    for (QAction *a : tray.menu()->actions())
        items.push_back(a->text());
    EXPECT_EQ(items, (std::vector<QString>{"Wiederherstellen", "Neuer Eintrag", "Beenden"}));
    EXPECT_TRUE(tray.restoreItem()->font().bold());

    window.showBook(bookNamed("Buch"), true);
    ASSERT_TRUE(tray.minimizeToTray(Qt::WindowNoState));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(tray.icon()->toolTip(), QStringLiteral("Kiv!"));
    // "Neuer Eintrag" works in the hidden window, which stays in the tray.
    settle();
    // Item 1 of the tray menu is the new-entry item, run after settle so its rule is enabled for
    // the shown book; it adds entry 2 to Buch without showing the window.
    tray.menu()->actions()[1]->trigger();
    EXPECT_EQ(bookNamed("Buch")->entryCount(), 2);
    EXPECT_FALSE(window.isVisible());

    tray.restoreItem()->trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(tray.inTray());
}

TEST_F(MainWindowCommandsTest, properties_rebuildThePaneOnlyWhenNameSymbolOrCategoryChanged)
{
    test::writeBook(m_library.file("a.kiv"), {"Alt", "Eins", {"A"}});
    test::writeBook(m_library.file("b.kiv"), {"Anderes", "Zwei", {"B"}});
    app::MainWindow &window = startWindow();
    // A right-click opens the book first, so the book menu acts on that book.
    emit window.libraryPane()->bookContextMenu(bookNamed("Alt"), QPoint(10, 10));
    window.actions()->bookButtonMenu()->hide();
    ASSERT_EQ(frame().currentBook(), bookNamed("Alt"));
    settle();

    QPushButton *before = window.libraryPane()->bookButton(bookNamed("Alt"));
    // The runner takes the place of the properties dialog; it accepts but reports *changed as
    // false, so the pane keeps the very same button object.
    window.setBookDialogRunner([](core::Book &book, bool newBookMode, bool *changed) {
        EXPECT_FALSE(newBookMode);
        book.linkOut = false;
        *changed = false;
        return true;
    });
    trigger(A::EditProperties);
    EXPECT_EQ(window.libraryPane()->bookButton(bookNamed("Alt")), before); // not rebuilt

    // Renaming to Neu and moving the book into category Zwei reports a change and rebuilds the
    // pane: one category remains, holding both books, and the header shows the new name.
    window.setBookDialogRunner([](core::Book &book, bool, bool *changed) {
        book.setName("Neu");
        book.setCategory("Zwei");
        *changed = true;
        return true;
    });
    trigger(A::EditProperties);
    core::Book *renamed = bookNamed("Neu");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(window.libraryPane()->categoryBar()->count(), 1);
    EXPECT_EQ(window.libraryPane()->groupButtons(0).size(), 2u);
    EXPECT_EQ(frame().currentBook(), renamed);
    EXPECT_EQ(frame().headerLabel()->text(), QStringLiteral("Neu"));
    EXPECT_TRUE(renamed->modified); // written by the next save, not here
}

TEST_F(MainWindowCommandsTest, minimizing_withTheTraySetting_goesToTheTray_andRestoresTheFormerState)
{
    {
        // Seeds the stored tray setting before the window starts; the scope ends the QSettings
        // object before the window reads the settings.
        QSettings seed(QStringLiteral("Varn"), QStringLiteral("Kiv"));
        seed.setValue("MinimizeToTray", 1);
    }
    app::MainWindow &window = startWindow();
    window.tray()->setAvailabilityCheck([] { return true; });
    window.showMinimized();
    // Minimizing reaches the tray only after events are processed, so the test waits for inTray;
    // restore then brings back a state that is not minimized.
    ASSERT_TRUE(test::waitFor([&] { return window.tray()->inTray(); }));
    EXPECT_FALSE(window.isVisible());
    window.tray()->restore();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(window.currentSettings().minimizeToTray);

    // Quitting from the tray takes the icon away and still saves and writes the settings.
    window.showMinimized();
    ASSERT_TRUE(test::waitFor([&] { return window.tray()->inTray(); }));
    bool closed = false;
    QObject::connect(&window, &app::MainWindow::closed, [&] { closed = true; });
    // Quitting from the tray still emits closed, removes the icon and writes the tray setting back
    // as 1.
    trigger(A::FileQuit);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window.tray()->inTray());
    QSettings stored(QStringLiteral("Varn"), QStringLiteral("Kiv"));
    EXPECT_EQ(stored.value("MinimizeToTray").toInt(), 1);
}

TEST_F(MainWindowCommandsTest, copy_followsTheFocusedEditsSelection_andTheBooksPermission)
{
    test::writeBook(m_library.file("a.kiv"), {"Buch", "Test", {"A"}});
    app::MainWindow &window = startWindow();
    window.activateWindow();
    trigger(A::EditSearch);
    EXPECT_TRUE(window.searchFrame()->isVisible());
    EXPECT_NE(window.clientPages()->currentWidget(), static_cast<QWidget *>(window.startFrame()));
    QLineEdit *edit = window.searchFrame()->searchEdit();
    edit->setText(QStringLiteral("Suchwort"));
    edit->setFocus();
    edit->selectAll();
    // Without real keyboard focus the copy rule cannot see the edit, so the test is skipped rather
    // than judged.
    if (QApplication::focusWidget() != edit)
        GTEST_SKIP() << "the platform gives no keyboard focus";
    settle();
    // A selection in the search edit is not enough while no book is current; once a book is shown,
    // the same selection enables copy and cut.
    EXPECT_FALSE(enabled(A::EditCopy)); // no current book yet

    window.showBook(bookNamed("Buch"), true);
    edit->setFocus();
    edit->selectAll();
    settle();
    EXPECT_TRUE(enabled(A::EditCopy));
    EXPECT_TRUE(enabled(A::EditCut));
    bookNamed("Buch")->mayCopy = false;
    bookNamed("Buch")->mayChange = false;
    // The key release makes the window look at the edit again after the book's copy and change
    // permissions were cleared, and both actions turn off.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier); // the user selects anew
    QCoreApplication::sendEvent(edit, &release);
    settle();
    EXPECT_FALSE(enabled(A::EditCopy));
    EXPECT_FALSE(enabled(A::EditCut));
}

TEST_F(MainWindowCommandsTest, addBook_givesTheNewBookAButton_showsIt_andIndexesItsTitles)
{
    test::writeBook(m_library.file("a.kiv"), {"Da", "Test", {"A"}});
    test::TempDir elsewhere;
    test::writeBook(elsewhere.file("neu.kiv"), {"Dazu", "Anderes", {"Eins", "Zwei"}});
    app::MainWindow &window = startWindow();
    settle();
    core::AddBookResult::Kind kind = core::AddBookResult::Kind::None;
    // The runner takes the place of the interactive part of adding: addBookFromSource adds the
    // file from the other folder to the library and reports Added.
    window.setAddBookRunner([&] {
        core::AddBookResult r =
            core::addBookFromSource(*window.lexicon(), window.libraryFolder(), elsewhere.file("neu.kiv"));
        kind = r.kind;
        return r;
    });
    trigger(A::FileOpen);
    EXPECT_EQ(kind, core::AddBookResult::Kind::Added);
    core::Book *added = bookNamed("Dazu");
    ASSERT_NE(added, nullptr);
    EXPECT_NE(window.libraryPane()->bookButton(added), nullptr);
    EXPECT_EQ(window.lexiconFrame()->currentBook(), added);
    EXPECT_EQ(frame().helpPanel()->topicId(), idOf("Dazu", "Eins"));
    settle();
    EXPECT_TRUE(window.lexicon()->indexingDone());
    // Looking up ZWEI gives a non-zero id only once idle indexing has covered the new book's
    // titles.
    EXPECT_NE(added->findTerm("ZWEI"), 0);
}

TEST_F(MainWindowCommandsTest, linkTarget_holdsPanelThree_untilTheMouseLeavesTheLink)
{
    test::writeBook(m_library.file("a.kiv"), {"Buch", "Test", {"A", "B"}});
    app::MainWindow &window = startWindow();
    window.showBook(bookNamed("Buch"), true);
    settle();
    // Hovering a link holds panel 3 with the target, aligned left; an empty target hands the panel
    // back to the clock, aligned right and recognised by its five trailing spaces.
    frame().helpPanel1MouseOverLink("http://example.org/");
    settle();
    EXPECT_EQ(window.statusPanel(3)->text(), QStringLiteral("http://example.org/"));
    EXPECT_TRUE(window.statusPanel(3)->alignment() & Qt::AlignLeft);

    frame().helpPanel1MouseOverLink("");
    settle();
    EXPECT_TRUE(window.statusPanel(3)->text().endsWith(QStringLiteral("     ")));
    EXPECT_TRUE(window.statusPanel(3)->alignment() & Qt::AlignRight);
}

namespace {

// A structured book file: "Lissabon" with "Alfama" (with "Gasse"), and "Bern".
void writePlaces(const std::string &path, const std::string &name)
{
    core::Book book;
    book.name = name;
    book.structured = true;
    // Each row is a title and the index of its parent row, -1 for top level; parents come before
    // their children, so idOfIndex(parent) names an entry that has already been added.
    const std::pair<const char *, int> rows[] = {{"Lissabon", -1}, {"Alfama", 0}, {"Gasse", 1}, {"Bern", -1}};
    for (const auto &[title, parent] : rows) {
        auto e = book.makeEntry();
        e->title = title;
        e->text = std::string("Text von ") + title;
        if (parent >= 0)
            core::asStruct(*e)->parent = book.idOfIndex(parent);
        // ASSERT_TRUE in this void helper returns only from the helper, so after a failure the
        // calling test still goes on.
        ASSERT_TRUE(book.addEntry(std::move(e)).ok());
    }
    ASSERT_TRUE(book.writeToFile(path).ok());
}

} // namespace

TEST_F(MainWindowCommandsTest, addBook_showsAStructuredBooksTreeAtOnce)
{
    test::writeBook(m_library.file("a.kiv"), {"Da", "Test", {"A"}});
    test::TempDir elsewhere;
    writePlaces(elsewhere.file("orte.kiv"), "Orte");
    app::MainWindow &window = startWindow();
    settle();
    window.setAddBookRunner(
        [&] { return core::addBookFromSource(*window.lexicon(), window.libraryFolder(), elsewhere.file("orte.kiv")); });
    trigger(A::FileOpen);
    ASSERT_EQ(frame().currentBook(), bookNamed("Orte"));
    // Top-level titles come sorted, Bern before Lissabon, though they were written the other way;
    // Lissabon is expanded before its one child, Alfama, is counted.
    EXPECT_EQ(treeTitles(), (std::vector<std::string>{"Bern", "Lissabon"}));
    const QModelIndex lissabon = frame().findNode(idOf("Orte", "Lissabon"));
    frame().topicsView()->expand(lissabon);
    ASSERT_EQ(frame().treeModel()->rowCount(lissabon), 1);
    EXPECT_EQ(frame().treeModel()->index(0, 0, lissabon).data().toString(), QStringLiteral("Alfama"));
}

TEST_F(MainWindowCommandsTest, undo_bringsTheDeletedSubtreeBackAtItsPlace_evenFromAnotherBook)
{
    test::writeBook(m_library.file("a.kiv"), {"Flach", "Test", {"A", "B"}});
    writePlaces(m_library.file("b.kiv"), "Orte");
    app::MainWindow &window = startWindow();
    window.showBook(bookNamed("Orte"), true);
    settle();
    EXPECT_FALSE(enabled(A::EditUndo));
    const core::EntryID alfama = idOf("Orte", "Alfama");
    frame().topicsView()->expand(frame().findNode(idOf("Orte", "Lissabon")));
    select("Orte", "Alfama");
    settle();
    // Deleting Alfama takes its child Gasse with it: neither the node nor the title is found
    // afterwards, and undo becomes enabled.
    trigger(A::EditDeleteEntry);
    EXPECT_FALSE(frame().findNode(alfama).isValid());
    EXPECT_EQ(idOf("Orte", "Gasse"), 0);
    settle();
    ASSERT_TRUE(enabled(A::EditUndo));

    // Taken back while another book is shown: its book comes back on screen with it.
    window.showBook(bookNamed("Flach"), true);
    settle();
    trigger(A::EditUndo);
    ASSERT_EQ(frame().currentBook(), bookNamed("Orte"));
    const QModelIndex node = frame().findNode(alfama);
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(node.parent(), frame().findNode(idOf("Orte", "Lissabon")));
    EXPECT_EQ(frame().focusedEntryId(), alfama);
    EXPECT_EQ(frame().helpPanel()->topicId(), alfama);
    EXPECT_NE(idOf("Orte", "Gasse"), 0);
    // The restored subtree is searchable again: GASSE is back in the index.
    EXPECT_NE(bookNamed("Orte")->findTerm("GASSE"), 0);
    settle();
    EXPECT_FALSE(enabled(A::EditUndo)); // one delete, one undo

    // Saved and read again, the book holds every entry with its parent.
    trigger(A::FileSaveAll);
    core::Book reread(m_library.file("b.kiv"));
    ASSERT_TRUE(reread.load().ok());
    ASSERT_EQ(reread.entryCount(), 4);
    EXPECT_EQ(core::asStruct(*reread.entryAt(2))->parent, reread.idOfIndex(1));
}

TEST_F(MainWindowCommandsTest, ctrlZ_outsideTheText_undoesTheDelete)
{
    test::writeBook(m_library.file("a.kiv"), {"Buch", "Test", {"A", "B", "C"}});
    app::MainWindow &window = startWindow();
    window.showBook(bookNamed("Buch"), true);
    select("Buch", "B");
    settle();
    trigger(A::EditDeleteEntry);
    settle();
    QAction *undo = window.actions()->action(A::EditUndo);
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(undo->text(), QStringLiteral("R\u00fcckg\u00e4ngig"));

    frame().topicsView()->setFocus();
    // Ctrl+Z goes to the tree, not to a text field, so the window's undo shortcut handles it and B
    // comes back.
    QTest::keyClick(frame().topicsView(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    // Focus is checked after the key was sent; without focus the key may have gone elsewhere, so
    // the result is not judged.
    if (QApplication::focusWidget() != frame().topicsView())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    EXPECT_EQ(treeTitles(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(MainWindowCommandsTest, openFiles_beforeAndAfterLoading_addsOrShowsTheBooks_andWarnsAboutMissingOnes)
{
    test::writeBook(m_library.file("a.kiv"), {"Da", "Test", {"A"}});
    test::TempDir elsewhere;
    test::writeBook(elsewhere.file("erst.kiv"), {"Erst", "Anderes", {"Eins"}});
    test::writeBook(elsewhere.file("dann.kiv"), {"Dann", "Anderes", {"Zwei"}});
    // Named on the command line: the window is not loaded yet, so the file waits for the library.
    m_window = std::make_unique<app::MainWindow>(std::make_unique<app::QSettingsStore>());
    m_window->setMessageBoxHandler([this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
        m_shown.push_back({icon, caption, text});
    });
    m_window->openFiles({QString::fromStdString(elsewhere.file("erst.kiv"))});
    m_window->show();
    ASSERT_TRUE(test::waitFor([this] { return m_window->isLibraryLoaded(); }));
    core::Book *erst = bookNamed("Erst");
    ASSERT_NE(erst, nullptr);
    EXPECT_EQ(frame().currentBook(), erst);
    EXPECT_NE(m_window->libraryPane()->bookButton(erst), nullptr);

    // Forwarded later: a missing file is reported, a library file is shown without a copy.
    const int books = m_window->lexicon()->bookCount();
    // Three files, traced: the missing one gives one message that names it, dann.kiv from
    // elsewhere adds one book, and a.kiv, already in the library, is shown as Da without a second
    // copy.
    m_window->openFiles({QString::fromStdString(elsewhere.file("fehlt.kiv")),
                         QString::fromStdString(elsewhere.file("dann.kiv")),
                         QString::fromStdString(m_library.file("a.kiv"))});
    EXPECT_EQ(m_window->lexicon()->bookCount(), books + 1);
    EXPECT_NE(bookNamed("Dann"), nullptr);
    EXPECT_EQ(frame().currentBook(), bookNamed("Da"));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_TRUE(m_shown[0].text.contains(QStringLiteral("fehlt.kiv")));
}

TEST_F(MainWindowCommandsTest, history_survivesARestart_evenWhenANewBookSortsFirst)
{
    test::writeBook(m_library.file("b.kiv"), {"Buch", "Test", {"A", "B", "C"}});
    {
        app::MainWindow &window = startWindow();
        for (const char *title : {"A", "B", "C"})
            window.goToTopic(idOf("Buch", title), false);
        // Back from C leaves B shown, with back A, B and forward C, which the restart must bring
        // back.
        trigger(A::BrowseBack); // B, with C ahead
        m_window->close();
        m_window.reset();
    }
    // A book that sorts first moves every EntryID of "b.kiv" to another slot.
    test::writeBook(m_library.file("a.kiv"), {"Vorne", "Test", {"X"}});
    startWindow();
    settle();
    // After the restart, back and forward name the same titles, looked up again under their
    // shifted ids, and both history actions are enabled.
    EXPECT_EQ(frame().history().back(), (std::vector<core::EntryID>{idOf("Buch", "A"), idOf("Buch", "B")}));
    EXPECT_EQ(frame().history().forward(), std::vector<core::EntryID>{idOf("Buch", "C")});
    EXPECT_TRUE(enabled(A::BrowseBack));
    EXPECT_TRUE(enabled(A::BrowseForward));
    trigger(A::BrowseForward);
    EXPECT_EQ(frame().helpPanel()->topicId(), idOf("Buch", "C"));
}
