#pragma once

#include "core/backlinks/backlinkindex.h"
#include "core/bookview/deleteundo.h"
#include "core/engine/entryid.h"
#include "core/engine/lexicon.h"
#include "core/shell/actionenabling.h"
#include "core/shell/booklifecycle.h"
#include "core/shell/idleindexer.h"
#include "core/shell/saveall.h"
#include "core/shell/settings.h"
#include "core/shell/settingsstore.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QDockWidget;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;

namespace kiv::app {

class BackgroundSaver;
class BacklinksPanel;
class BookDialog;
class ControlBar;
class LexiconFrame;
class LibraryPane;
class MainActions;
class SearchFrame;
class SetupDialog;
class StartFrame;
class TrayControl;

// The main window: the tool bar in its control bar, the library pane, the client area with the
// start picture, the search bar and the book view, and the status bar. It reads the settings
// when it is built, loads the library once it is on screen, runs every command of the action
// table, indexes terms while the event loop is idle, autosaves, and on closing saves every
// modified book and writes the settings back.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Shows one message and returns when the user has confirmed it.
    using MessageBoxFn = std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text)>;
    // A yes/no question; true for yes.
    using QuestionFn = std::function<bool(const QString &caption, const QString &text)>;
    // The save dialog for a book without a file: the chosen path, or nothing when cancelled.
    using SaveFileNameFn = std::function<std::optional<QString>(const QString &title, const QString &folder)>;
    // The book dialog: true on OK; `changed` reports a new name, symbol or category.
    using BookDialogFn = std::function<bool(core::Book &book, bool newBookMode, bool *changed)>;
    // Runs a modal dialog (settings, about box).
    using ExecDialogFn = std::function<void(QDialog &dialog)>;
    // The add-book dialog: what it added or found.
    using AddBookFn = std::function<core::AddBookResult()>;

    explicit MainWindow(std::unique_ptr<core::SettingsStore> store, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Tests put their own dialogs here instead of modal windows.
    void setMessageBoxHandler(MessageBoxFn handler) { m_showMessage = std::move(handler); }
    void setQuestionHandler(QuestionFn handler) { m_askQuestion = std::move(handler); }
    void setSaveFileNameHandler(SaveFileNameFn handler) { m_askSaveFileName = std::move(handler); }
    void setBookDialogRunner(BookDialogFn runner) { m_runBookDialog = std::move(runner); }
    void setDialogRunner(ExecDialogFn runner) { m_execDialog = std::move(runner); }
    void setAddBookRunner(AddBookFn runner) { m_runAddBook = std::move(runner); }

    // The settings as read at start-up; currentSettings() is what closing would write now.
    const core::Settings &settings() const { return m_settings; }
    core::Settings currentSettings() const;
    // Absent until the library has been loaded after the first show.
    core::Lexicon *lexicon() const { return m_lexicon.get(); }
    bool isLibraryLoaded() const { return m_loaded; }
    const std::string &libraryFolder() const { return m_libraryFolder; }

    MainActions *actions() const { return m_actions; }
    LibraryPane *libraryPane() const { return m_libraryPane; }
    LexiconFrame *lexiconFrame() const { return m_lexiconFrame; }
    StartFrame *startFrame() const { return m_startFrame; }
    SearchFrame *searchFrame() const { return m_searchFrame; }
    ControlBar *controlBar() const { return m_controlBar; }
    QToolBar *toolBar() const { return m_toolBar; }
    TrayControl *tray() const { return m_tray; }
    QStackedWidget *clientPages() const { return m_pages; }
    // Status bar panels 0 to 3: indexing, entry position, insert mode, link target or clock.
    QLabel *statusPanel(int index) const { return m_statusPanels[static_cast<std::size_t>(index)]; }
    int fontSize() const { return m_fontSize; }
    bool isBookViewShown() const;
    // Whether the idle handler asks to be called again (indexing under way).
    bool idleWorkPending() const { return m_idleTimer.isActive(); }
    QTimer &autoSaveTimer() { return m_autoSaveTimer; }
    bool autoSaveRunning() const { return m_autoSaveOn; }

    // A second start on this library handed its arguments over: the window comes to the front
    // (also out of the tray), and a book file named there is added and shown like "Buch
    // hinzufügen" would. Other arguments are ignored, as at a first start.
    void otherStart(const QStringList &arguments);
    // Book files named on the command line or forwarded by a second start: added to the library
    // like "Buch hinzufügen" does, and the last one shown. Before the library is loaded they wait.
    void openFiles(const QStringList &paths);
    // ShowBook: makes the book the one the book view shows, optionally with its first entry.
    void showBook(core::Book *book, bool selectFirst);
    // GoToTopic: shows an entry by identifier, switching books when needed; `navigating` marks a
    // history move, which keeps the forward list.
    void goToTopic(core::EntryID id, bool navigating);
    void highlightSearchText(const std::string &text);
    // AddBookButton and RebuildLibraryPane of the library pane.
    void addBookButton(core::Book *book);
    void rebuildLibraryPane();
    // SetFontSize: step 1 to 5 sets the topic panel's fonts; any other number is only kept.
    void setFontSize(int step);
    // ActionList1Update: every enabling rule at once.
    void actionList1Update();
    // One call of the idle handler; true when no work is left.
    bool idleHandler();
    // Save all and wait until every book is written (closing, publishing, the help export).
    core::SaveAll::Result fileSaveAll();
    // "Speichern" and the autosave tick: snapshots taken here, files written on a worker thread;
    // a failure is shown when it comes back.
    void fileSaveAllInBackground();
    void autosaveTimerTimer();
    // Waits for saves under way and shows their failures; true when all went well.
    bool finishSaves();
    BackgroundSaver *saver() const { return m_saver; }
    // An entry of the book view dragged over / dropped on the button of `target`.
    bool outlookBtnDragOver(core::Book *target, const QObject *source) const;
    void outlookBtnDragDrop(core::Book *target);

signals:
    void libraryLoaded();
    // The window has closed, saved and written its settings: the program may end.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formCreate();
    void buildUi();
    void connectActions();
    void applySettings();
    // The deferred start-up step: runs from the event loop after every show, loads only once.
    void wmUser();
    // Saves every book and writes the settings; false when a book could not be saved and the
    // user chose to stay.
    bool formClose();

    // Idle: a zero-delay timer stands for the event loop's idle call.
    void scheduleIdle();
    void idleTick();
    // Builds the "Erwähnt in" list and its toggle in the "Ansicht" menu.
    void buildBacklinksPanel();
    void updateBacklinksPanel();
    void scheduleClock();
    core::ActionState gatherActionState() const;
    void refreshInsertIndicator();
    void setStatusPanel(int index, const QString &text, Qt::Alignment alignment);

    // Commands.
    void fileNewBookExecute();
    void fileOpenExecute();
    void fileDeleteExecute();
    void filePublishExecute();
    void fileImportExecute();
    void fileInternetExecute();
    void fileExportExecute();
    void fileExportHelpExecute();
    // "Drucken..." or "Als PDF speichern...".
    void printExecute(bool pdf);
    void fileQuitExecute();
    void editPropertiesExecute();
    void editNewEntryExecute();
    void editNewSubEntryExecute();
    void editDeleteEntryExecute();
    void editUndoExecute();
    void editClipboardExecute(const char *slot);
    void editSearchExecute();
    void editSetupExecute();
    void aboutExecute();
    void browseBackExecute();
    void browseForwardExecute();
    void browseHistoryPopup();
    void browseFuturePopup();
    void toolbarStandardExecute(bool checked);
    void toolbarLargeIconsExecute(bool checked);
    void toolBarShowCaptionsExecute(bool checked);
    void bookListExecute(bool checked);
    void bookButtonClick(core::Book *book);
    void bookButtonContextPopup(core::Book *book, const QPoint &globalPos);
    void triggerFresh(core::ActionId id);

    void newEntry(core::EntryID parent);
    // After the focused entry left the tree: selects `next` (or the first node) or empties the panel.
    void afterEntryRemoved(core::EntryID next);
    core::EntryID nextSiblingOfFocused() const;
    // Hands the entry being edited to the book view, so that a save writes what the user typed.
    void commitEntryBeingEdited();
    void applyToolBarLook();
    void applyAutoSave();
    void hideStartFrame();
    bool runBookDialog(core::Book &book, bool newBookMode, bool *changed);
    core::SaveAll::Batch prepareSaveAll();
    void reportSaveResult(const core::SaveAll::Result &result);
    void execDialog(QDialog &dialog);
    void notAvailable(const QString &caption);
    void showMessage(QMessageBox::Icon icon, const QString &caption, const QString &text);
    bool askQuestion(const QString &caption, const QString &text);

    std::unique_ptr<core::SettingsStore> m_store;
    core::Settings m_settings;
    std::unique_ptr<core::Lexicon> m_lexicon;
    std::string m_libraryFolder;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_idleInstalled = false;
    // The window has been painted once; until then the deferred start-up step waits for it.
    bool m_painted = false;
    bool m_startPending = false;
    bool m_closed = false;
    core::IdleIndexer m_indexer;
    // "Erwähnt in": made in idle time once the term tables are full.
    core::BacklinkIndex m_backlinks;
    QDockWidget *m_backlinksDock = nullptr;
    BacklinksPanel *m_backlinksPanel = nullptr;
    QTimer m_backlinksTimer; // follows the entry on display while the list is shown
    core::DeleteUndo m_deleteUndo; // the last deleted entry, so that deleting can be taken back
    core::SaveAll m_saveAll;
    BackgroundSaver *m_saver = nullptr;

    // Running view state, written back at shutdown.
    int m_fontSize = core::Settings{}.fontSize;
    bool m_toolbarShown = true;
    bool m_largeIcons = true;
    bool m_showCaptions = true;
    bool m_captionsRight = false;
    bool m_autoSaveOn = true;
    bool m_minimizeToTray = false;
    int m_libraryWidth = 140;

    QTimer m_autoSaveTimer;
    QTimer m_idleTimer;
    QTimer m_clockTimer;
    bool m_clipboardHasText = false;

    MessageBoxFn m_showMessage;
    QuestionFn m_askQuestion;
    SaveFileNameFn m_askSaveFileName;
    BookDialogFn m_runBookDialog;
    ExecDialogFn m_execDialog;
    AddBookFn m_runAddBook;

    MainActions *m_actions = nullptr;
    ControlBar *m_controlBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QSplitter *m_splitter1 = nullptr;
    LibraryPane *m_libraryPane = nullptr;
    QSplitter *m_splitter2 = nullptr;
    SearchFrame *m_searchFrame = nullptr;
    QStackedWidget *m_pages = nullptr;
    StartFrame *m_startFrame = nullptr;
    LexiconFrame *m_lexiconFrame = nullptr;
    QWidget *m_blankPage = nullptr;
    std::array<QLabel *, 4> m_statusPanels{};
    TrayControl *m_tray = nullptr;
    SetupDialog *m_setupDialog = nullptr;
    BookDialog *m_bookDialog = nullptr;
};

} // namespace kiv::app
