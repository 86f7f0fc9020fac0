#pragma once

#include "bookcommands.h"
#include "savecommands.h"
#include "shellparts.h"
#include "shellprompts.h"

#include "core/engine/entryid.h"
#include "core/shell/actionenabling.h"
#include "core/shell/saveall.h"
#include "core/shell/settings.h"
#include "core/shell/settingsstore.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <memory>

class QLabel;
class QStackedWidget;
class QToolBar;

namespace kiv::app {

class BackgroundSaver;
class BacklinksDock;
class BookDialog;
class BookNavigator;
class ControlBar;
class EntryCommands;
class ExportCommands;
class IdleWork;
class LexiconFrame;
class LibraryPane;
class LiveSettings;
class MainActions;
class SearchFrame;
class SetupDialog;
class StartFrame;
class StatusPanels;
class TrayControl;

// The main window: the tool bar in its control bar, the library pane, the client area with the
// start picture, the search bar and the book view, and the status bar. It reads the settings
// when it is built, loads the library once it is on screen, wires every command of the action
// table to the helper that runs it, and on closing saves every modified book and writes the
// settings back. Idle work, saving, the books, the entries, navigation, exports and the running
// settings each live in a helper of their own.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    using MessageBoxFn = ShellPrompts::MessageBoxFn;
    using QuestionFn = ShellPrompts::QuestionFn;
    using SaveFileNameFn = SaveCommands::SaveFileNameFn;
    using BookDialogFn = BookCommands::BookDialogFn;
    using ExecDialogFn = ShellPrompts::ExecDialogFn;
    using AddBookFn = BookCommands::AddBookFn;

    explicit MainWindow(std::unique_ptr<core::SettingsStore> store, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Tests put their own dialogs here instead of modal windows.
    void setMessageBoxHandler(MessageBoxFn handler) { m_parts.prompts.setMessageBoxHandler(std::move(handler)); }
    void setQuestionHandler(QuestionFn handler) { m_parts.prompts.setQuestionHandler(std::move(handler)); }
    void setSaveFileNameHandler(SaveFileNameFn handler) { m_saves->setSaveFileNameHandler(std::move(handler)); }
    void setBookDialogRunner(BookDialogFn runner) { m_books->setBookDialogRunner(std::move(runner)); }
    void setDialogRunner(ExecDialogFn runner) { m_parts.prompts.setDialogRunner(std::move(runner)); }
    void setAddBookRunner(AddBookFn runner) { m_books->setAddBookRunner(std::move(runner)); }

    // The settings as read at start-up; currentSettings() is what closing would write now.
    const core::Settings &settings() const { return m_settings; }
    core::Settings currentSettings() const;
    // Absent until the library has been loaded after the first show.
    core::Lexicon *lexicon() const { return m_parts.lexicon.get(); }
    bool isLibraryLoaded() const { return m_parts.loaded; }
    const std::string &libraryFolder() const { return m_parts.libraryFolder; }

    MainActions *actions() const { return m_parts.actions; }
    LibraryPane *libraryPane() const { return m_parts.libraryPane; }
    LexiconFrame *lexiconFrame() const { return m_parts.lexiconFrame; }
    StartFrame *startFrame() const { return m_parts.startFrame; }
    SearchFrame *searchFrame() const { return m_parts.searchFrame; }
    ControlBar *controlBar() const { return m_parts.controlBar; }
    QToolBar *toolBar() const { return m_parts.toolBar; }
    TrayControl *tray() const { return m_tray; }
    QStackedWidget *clientPages() const { return m_parts.pages; }
    // Status bar panels 0 to 3: indexing, entry position, insert mode, link target or clock.
    QLabel *statusPanel(int index) const;
    int fontSize() const;
    bool isBookViewShown() const { return m_parts.bookViewShown(); }
    // Whether the idle handler asks to be called again (indexing under way).
    bool idleWorkPending() const;
    QTimer &autoSaveTimer() { return m_saves->autoSaveTimer(); }
    bool autoSaveRunning() const { return m_saves->autoSaveRunning(); }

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
    BackgroundSaver *saver() const { return m_saves->saver(); }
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
    void fileQuitExecute();
    void aboutExecute();

    void scheduleIdle();
    core::ActionState gatherActionState() const;
    void setStatusPanel(int index, const QString &text, Qt::Alignment alignment);
    void triggerFresh(core::ActionId id);

    std::unique_ptr<core::SettingsStore> m_store;
    core::Settings m_settings;
    // Declared before the helpers, which point into it: they go first.
    ShellParts m_parts{this};
    // The window has been painted once; until then the deferred start-up step waits for it.
    bool m_painted = false;
    bool m_startPending = false;
    bool m_closed = false;

    std::unique_ptr<StatusPanels> m_status;
    std::unique_ptr<BookNavigator> m_navigator;
    std::unique_ptr<BacklinksDock> m_backlinks;
    std::unique_ptr<IdleWork> m_idle;
    std::unique_ptr<SaveCommands> m_saves;
    std::unique_ptr<LiveSettings> m_live;
    std::unique_ptr<EntryCommands> m_entries;
    std::unique_ptr<BookCommands> m_books;
    std::unique_ptr<ExportCommands> m_exports;

    TrayControl *m_tray = nullptr;
    SetupDialog *m_setupDialog = nullptr;
    BookDialog *m_bookDialog = nullptr;
};

} // namespace kiv::app
