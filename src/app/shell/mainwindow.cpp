/*
 * Top-level window that owns the helper objects, wires their commands to the actions and runs
 * start-up and shutdown. The constructor builds the UI, connects every action, reads the settings
 * and starts idle work, while the library itself loads only after the first paint, in wmUser.
 * ShellParts is the state all helpers share: widget pointers, the lexicon, the loading flags and
 * two callbacks into the window. Closing saves all books, writes settings and history to the store
 * and may be refused; the destructor then stops the saver, idle work and autosave before the
 * central widgets are deleted. The enabling rules are gathered by gatherActionState and pushed
 * into MainActions by actionList1Update.
 */
#include "mainwindow.h"

#include "aboutform.h"
#include "backgroundsaver.h"
#include "backlinksdock.h"
#include "bookdialog.h"
#include "bookfileopener.h"
#include "booknavigator.h"
#include "controlbar.h"
#include "entrycommands.h"
#include "exportcommands.h"
#include "idlework.h"
#include "librarypane.h"
#include "livesettings.h"
#include "mainactions.h"
#include "mainlayout.h"
#include "setupdialog.h"
#include "statuspanels.h"
#include "traycontrol.h"

#include "app/bookview/lexiconframe.h"
#include "app/publish/weeklycheck.h"
#include "app/search/searchframe.h"
#include "core/engine/book.h"
#include "core/shell/historystore.h"
#include "core/shell/libraryfolder.h"
#include "core/shell/libraryload.h"
#include "core/shell/navigationhistory.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeView>
#include <QWindowStateChangeEvent>

namespace kiv::app {

namespace {

// Asked by formClose when saving all books did not fully succeed.
const QString kCloseWithUnsavedBooksQuestion =
    QStringLiteral("Nicht alle B\u00fccher konnten gespeichert werden. Ihre \u00c4nderungen gehen verloren, wenn "
                   "Kiv! jetzt beendet wird.\n\nTrotzdem beenden?");

using A = core::ActionId;

} // namespace

// The store is owned for the whole run; settings are read from it at start and settings and
// history are written to it at closing.
MainWindow::MainWindow(std::unique_ptr<core::SettingsStore> store, QWidget *parent)
    : QMainWindow(parent), m_store(std::move(store))
{
    formCreate();
}

MainWindow::~MainWindow()
{
    // The worker holds snapshots only, but its report must not find the window half gone.
    m_saves->saver()->waitAndFinish();
    // Stopped before the widgets go, so no idle run or autosave tick reaches the parts while they
    // are torn down.
    m_idle->stop();
    m_saves->autoSaveTimer().stop();
    // The book view, the search bar and the pane point into the library and report to this
    // window while they go: they go first, while both are still whole.
    delete takeCentralWidget();
}

// ---- Construction ----------------------------------------------------------------------------

void MainWindow::formCreate()
{
    setWindowTitle(QStringLiteral("KiV !"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/kiv.svg")));
    // LiveSettings::apply sizes the library splitter against the window width, so the size is set
    // before the settings are applied.
    resize(988, 700);
    // Order matters: connectActions uses the helpers made in buildUi, applySettings needs both,
    // and idle work starts last.
    buildUi();
    connectActions();
    // m_settings keeps everything read, so currentSettings can write back the fields no helper
    // changes.
    m_settings = core::readSettings(*m_store);
    applySettings();
    m_idle->start();
}

void MainWindow::buildUi()
{
    // First, because buildMainLayout builds the tool bar from these actions.
    m_parts.actions = new MainActions(this);
    m_parts.actions->buildMenuBar(menuBar());
    buildMainLayout(m_parts);
    m_status = std::make_unique<StatusPanels>(*this);
    m_status->setLinkPanelCleared([this] { scheduleIdle(); }); // the clock comes back at once

    m_parts.lexiconFrame->setEntryMenu(m_parts.actions->entryTreeMenu());
    m_tray = new TrayControl(this, m_parts.actions->action(A::EditNewEntry), m_parts.actions->action(A::FileQuit));
    // The two dialogs that live for the whole run and are shown again and again.
    m_setupDialog = new SetupDialog(this);
    m_bookDialog = new BookDialog(this);

    // Both callbacks are set before the helpers below receive m_parts.
    m_parts.updateActions = [this] { actionList1Update(); };
    m_parts.scheduleIdle = [this] { scheduleIdle(); };
    // Helpers are made in dependency order, each receiving references to some made before it, so
    // the order cannot be changed freely.
    m_navigator = std::make_unique<BookNavigator>(m_parts);
    m_backlinks = std::make_unique<BacklinksDock>(m_parts, *m_navigator);
    m_idle = std::make_unique<IdleWork>(m_parts, *m_status, *m_backlinks);
    m_saves = std::make_unique<SaveCommands>(m_parts);
    m_live = std::make_unique<LiveSettings>(m_parts, *m_saves, m_setupDialog);
    m_entries = std::make_unique<EntryCommands>(m_parts, *m_navigator);
    m_books = std::make_unique<BookCommands>(m_parts, *m_navigator, *m_saves, *m_status, m_bookDialog);
    m_exports = std::make_unique<ExportCommands>(m_parts, *m_navigator, *m_saves);
}

void MainWindow::connectActions()
{
    MainActions *actions = m_parts.actions;
    // The receiver is the connection's context, so each connection ends when its receiver is
    // destroyed.
    const auto on = [actions](A id, auto *receiver, auto handler) {
        connect(actions->action(id), &QAction::triggered, receiver, handler);
    };
    BookCommands *books = m_books.get();
    EntryCommands *entries = m_entries.get();
    ExportCommands *exports = m_exports.get();
    BookNavigator *navigator = m_navigator.get();
    LiveSettings *live = m_live.get();
    on(A::FileNewBook, books, &BookCommands::fileNewBookExecute);
    on(A::FileOpen, books, &BookCommands::fileOpenExecute);
    on(A::FileDelete, books, &BookCommands::fileDeleteExecute);
    on(A::FileSaveAll, m_saves.get(), &SaveCommands::fileSaveAllInBackground);
    on(A::FileImport, books, &BookCommands::fileImportExecute);
    on(A::FileInternet, books, &BookCommands::fileInternetExecute);
    on(A::FilePublish, exports, &ExportCommands::filePublishExecute);
    on(A::EditProperties, books, &BookCommands::editPropertiesExecute);
    on(A::FileExport, exports, &ExportCommands::fileExportExecute);
    on(A::FileExportHelp, exports, &ExportCommands::fileExportHelpExecute);
    on(A::FileExportHtml, exports, &ExportCommands::fileExportHtmlExecute);
    // Print and PDF share one handler, told apart by its flag.
    on(A::FilePrint, exports, [exports] { exports->printExecute(false); });
    on(A::FilePdf, exports, [exports] { exports->printExecute(true); });
    on(A::FileQuit, this, &MainWindow::fileQuitExecute);
    on(A::EditNewEntry, entries, &EntryCommands::editNewEntryExecute);
    on(A::EditNewSubEntry, entries, &EntryCommands::editNewSubEntryExecute);
    on(A::EditDeleteEntry, entries, &EntryCommands::editDeleteEntryExecute);
    on(A::EditUndo, entries, &EntryCommands::editUndoExecute);
    // Cut, copy and paste share one handler, told apart by the command name.
    on(A::EditCut, entries, [entries] { entries->editClipboardExecute("cut"); });
    on(A::EditCopy, entries, [entries] { entries->editClipboardExecute("copy"); });
    on(A::EditPaste, entries, [entries] { entries->editClipboardExecute("paste"); });
    on(A::EditSearch, navigator, &BookNavigator::editSearchExecute);
    on(A::EditSetup, live, &LiveSettings::editSetupExecute);
    on(A::About, this, &MainWindow::aboutExecute);
    on(A::BrowseBack, navigator, &BookNavigator::browseBackExecute);
    on(A::BrowseForward, navigator, &BookNavigator::browseForwardExecute);
    on(A::ToolbarStandard, live, &LiveSettings::toolbarStandardExecute);
    on(A::ToolbarLargeIcons, live, &LiveSettings::toolbarLargeIconsExecute);
    on(A::ToolBarShowCaptions, live, &LiveSettings::toolBarShowCaptionsExecute);
    on(A::BookList, live, &LiveSettings::bookListExecute);
    // Every action also schedules the enabling rules; connected last, so this slot runs after the
    // command's own handler.
    for (const core::ActionInfo &info : core::actionTable())
        on(info.id, this, &MainWindow::scheduleIdle);

    // toInt gives back the step MainActions stored in the item's data.
    connect(actions->fontGroup(), &QActionGroup::triggered, live,
            [live](QAction *item) { live->setFontSize(item->data().toInt()); });
    // A menu may open before the loop has been idle since the click that opened it.
    for (QMenu *menu : {actions->bookMenu(), actions->editMenu(), actions->viewMenu(), actions->bookButtonMenu(),
                        actions->entryTreeMenu(), actions->categoryBarMenu(), m_tray->menu()})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::actionList1Update);
    // The drop-downs are filled from the history just before they open.
    connect(actions->backMenu(), &QMenu::aboutToShow, navigator, &BookNavigator::browseHistoryPopup);
    connect(actions->forwardMenu(), &QMenu::aboutToShow, navigator, &BookNavigator::browseFuturePopup);

    // Acts like choosing the setup command, including the rule refresh connected to every action.
    connect(m_parts.controlBar, &ControlBar::doubleClicked, this,
            [actions] { actions->action(A::EditSetup)->trigger(); });

    LibraryPane *pane = m_parts.libraryPane;
    connect(pane, &LibraryPane::bookClicked, navigator, &BookNavigator::bookButtonClick);
    connect(pane, &LibraryPane::bookContextMenu, navigator, &BookNavigator::bookButtonContextPopup);
    connect(pane, &LibraryPane::categoryBarContextMenu, this,
            [actions](const QPoint &at) { actions->categoryBarMenu()->popup(at); });
    // triggerFresh brings the enabled states up to date before the action fires.
    connect(pane, &LibraryPane::newBookRequested, this, [this] { triggerFresh(A::FileNewBook); });
    connect(pane, &LibraryPane::closeRequested, live, &LiveSettings::libraryPaneClosed);
    connect(pane, &LibraryPane::entryDropped, entries, &EntryCommands::outlookBtnDragDrop);
    // Remembered as the user drags it, so a hidden window still writes the width it had.
    connect(m_parts.splitter1, &QSplitter::splitterMoved, live, &LiveSettings::librarySplitterMoved);
    // The pane asks the entry commands whether a drop on a book button is allowed, passing the
    // drag's source.
    pane->setDropCheck([entries](core::Book *target, const QDropEvent &event) {
        return entries->outlookBtnDragOver(target, event.source());
    });

    LexiconFrame *frame = m_parts.lexiconFrame;
    // The book view writes its status texts into the window's panels.
    connect(frame, &LexiconFrame::statusPanelText, this, &MainWindow::setStatusPanel);
    // Changes that no input event announces still reach the enabling rules.
    connect(frame->topicsView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::scheduleIdle);
    connect(frame->helpPanel(), &HelpPanel::selectionChange, this, &MainWindow::scheduleIdle);
    connect(frame->helpPanel(), &HelpPanel::editing, this, &MainWindow::scheduleIdle);
    connect(frame, &LexiconFrame::editNewEntryRequested, this, [this] { triggerFresh(A::EditNewEntry); });
    connect(frame, &LexiconFrame::editDeleteEntryRequested, this, [this] { triggerFresh(A::EditDeleteEntry); });
    connect(frame, &LexiconFrame::editPropertiesRequested, this, [this] { triggerFresh(A::EditProperties); });

    // The current book is asked for on each use rather than held, so the search follows book
    // changes.
    m_parts.searchFrame->setCurrentBookSource([frame] { return frame->currentBook(); });
    connect(m_parts.searchFrame, &SearchFrame::openHit, navigator,
            [navigator](core::EntryID id, const std::string &text) {
                // The hit's topic is opened first, then its text is marked in it.
                navigator->goToTopic(id, false);
                navigator->highlightSearchText(text);
            });
}

void MainWindow::applySettings()
{
    m_live->apply(m_settings);
    // showBacklinks is the one start-up value LiveSettings does not apply.
    m_backlinks->build(m_settings.showBacklinks);
}

// ---- Start-up and shutdown -------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Evaluated at once, so the first paint shows the right enabled states.
    actionList1Update();
    // Loading waits until the window has been painted once, so the user sees it start: a window
    // that is shown is not on the screen yet, and the load would keep it blank until it is done.
    if (m_painted)
        QTimer::singleShot(0, this, &MainWindow::wmUser);
    else
        m_startPending = true;
    m_idle->refreshInsertIndicator();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    // Set by every paint; the load is queued with a zero timer so it starts after this paint has
    // finished.
    m_painted = true;
    if (m_startPending) {
        m_startPending = false;
        QTimer::singleShot(0, this, &MainWindow::wmUser);
    }
}

void MainWindow::wmUser()
{
    // A synchronous paint right before the long load, which blocks the event loop.
    repaint();
    // On later shows the load is skipped, but idle work is installed and scheduled again each
    // time.
    if (!m_parts.lexicon) {
        m_parts.lexicon = std::make_unique<core::Lexicon>();
        core::Lexicon &lexicon = *m_parts.lexicon;
        m_parts.lexiconFrame->setLexicon(&lexicon);
        m_parts.searchFrame->setLexicon(&lexicon);
        m_parts.libraryFolder = core::libraryFolder();

        // While loading is true and loaded false, openFiles queues its paths instead of opening
        // them.
        m_parts.loading = true;
        core::LibraryLoadCallbacks callbacks;
        callbacks.progress = [this](int done, int total) { m_parts.libraryPane->setProgress(done, total); };
        callbacks.problem = [this](const core::BookProblem &problem) {
            // A skipped book is reported as information, a damaged one as a warning, anything else
            // as critical.
            m_parts.prompts.showMessage(problem.skipped   ? QMessageBox::Information
                                        : problem.damaged ? QMessageBox::Warning
                                                          : QMessageBox::Critical,
                                        messageText(problem.caption), messageText(problem.text));
        };
        // Blocks until done; progress reaches the pane through the callback while it runs.
        core::loadLibrary(lexicon, m_parts.libraryFolder, callbacks);
        m_parts.loading = false;

        m_parts.libraryPane->showCategoryBar();
        rebuildLibraryPane();
        // Restored only after the pane is rebuilt, against the loaded lexicon.
        core::restoreHistory(m_parts.lexiconFrame->history(), lexicon, *m_store);
        // Set before libraryLoaded is emitted, so the queued openFiles calls find the library
        // ready.
        m_parts.loaded = true;
        actionList1Update();
        // The weekly look for newer books, when the user switched it on in "Aktualisieren".
        WeeklyUpdateCheck::startIfDue(this, lexicon,
                                      [this](const QString &text) { statusBar()->showMessage(text, 60000); });
        // Releases openFiles calls that arrived early, through their single-shot connections.
        emit libraryLoaded();
    }
    m_idle->install();
    scheduleIdle();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (formClose())
        event->accept();
    else
        event->ignore();
}

bool MainWindow::formClose()
{
    // Once closed, any further close request is accepted at once without saving or writing again.
    if (m_closed)
        return true;
    // Stopped first so it cannot start during the final save; restarted if the user chooses to
    // stay.
    m_saves->autoSaveTimer().stop();
    const core::SaveAll::Result saved = fileSaveAll();
    // Closing would throw away what could not be written: the user may rather stay and save the
    // book elsewhere.
    if (!saved.skipped && !saved.ok()) {
        // Brought back from the tray so the question appears over a visible window.
        if (m_tray->inTray())
            m_tray->restore();
        if (!m_parts.prompts.askQuestion(QStringLiteral("Kiv! beenden"), kCloseWithUnsavedBooksQuestion)) {
            // The user stays: autosave resumes with its settings and the close is refused.
            m_saves->applyAutoSave();
            return false;
        }
    }
    m_closed = true;
    if (m_tray->inTray())
        m_tray->removeIcon();
    // Written only after the close is decided.
    core::writeSettings(*m_store, currentSettings());
    // No lexicon means the window closed before the library loaded, so there is no history to
    // save.
    if (m_parts.lexicon)
        core::saveHistory(m_parts.lexiconFrame->history(), *m_parts.lexicon, *m_store);
    m_store->flush();
    emit closed();
    return true;
}

core::Settings MainWindow::currentSettings() const
{
    // Starts from the values read at start-up, so fields no helper changes are written back as
    // read.
    core::Settings values = m_settings;
    m_live->store(values);
    values.showBacklinks = m_backlinks->isShown();
    // Nothing open or shown: the stored names are left alone.
    values.lastSection = m_parts.libraryPane->openCaption();
    values.lastBook.reset();
    if (const core::Book *book = m_parts.lexiconFrame->currentBook())
        values.lastBook = book->name;
    return values;
}

void MainWindow::fileQuitExecute()
{
    // A window hidden in the tray gets no close event; the program ends all the same.
    if (isVisible())
        close();
    else
        formClose();
}

void MainWindow::aboutExecute()
{
    AboutForm form(this);
    m_parts.prompts.execDialog(form);
}

// ---- The enabling rules and the status bar ---------------------------------------------------

void MainWindow::scheduleIdle() { m_idle->schedule(); }

bool MainWindow::idleWorkPending() const { return m_idle->pending(); }

bool MainWindow::idleHandler() { return m_idle->idleHandler(); }

QLabel *MainWindow::statusPanel(int index) const { return m_status->panel(index); }

void MainWindow::setStatusPanel(int index, const QString &text, Qt::Alignment alignment)
{
    m_status->setText(index, text, alignment);
}

core::ActionState MainWindow::gatherActionState() const
{
    const LexiconFrame *frame = m_parts.lexiconFrame;
    core::ActionState s;
    // The lexicon exists only after wmUser; before that the book count is 0.
    s.libraryExists = m_parts.lexicon != nullptr;
    s.libraryBookCount = m_parts.lexicon ? m_parts.lexicon->bookCount() : 0;
    s.bookViewVisible = isBookViewShown();
    s.takeBook(frame->currentBook());
    // Counts selected rows of the topic tree, not single cells.
    s.selectedNodes = static_cast<int>(frame->topicsView()->selectionModel()->selectedRows().size());
    s.canUndoDelete = m_entries->canUndoDelete();

    // Only a focused line edit or text edit counts as text editing; any other focus leaves both
    // flags at their defaults.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        s.focusInTextEdit = true;
        s.textSelected = line->hasSelectedText();
    } else if (auto *rich = qobject_cast<QTextEdit *>(focus)) {
        s.focusInTextEdit = true;
        s.textSelected = rich->textCursor().hasSelection();
    }
    s.clipboardHasText = m_idle->clipboardHasText();

    const core::NavigationHistory &history = frame->history();
    // With the history inactive both counts are 0, whatever the lists hold.
    s.backCount = history.active() ? static_cast<int>(history.back().size()) : 0;
    s.forwardCount = history.active() ? static_cast<int>(history.forward().size()) : 0;

    s.toolbarVisible = m_live->toolbarShown();
    s.largeIcons = m_live->largeIcons();
    s.showCaptions = m_live->showCaptions();
    s.libraryPaneVisible = !m_parts.libraryPane->isHidden();
    return s;
}

// Gathers the state, evaluates the rules and writes only the properties that changed.
void MainWindow::actionList1Update() { m_parts.actions->apply(core::evaluateActions(gatherActionState())); }

void MainWindow::triggerFresh(A id)
{
    // Evaluated right before the trigger, since no idle run may have happened since the last
    // change.
    actionList1Update();
    m_parts.actions->action(id)->trigger();
}

// ---- Hand-over from a second start, and the tray ----------------------------------------------

void MainWindow::otherStart(const QStringList &arguments)
{
    if (m_tray->inTray())
        m_tray->restore();
    // Clears only the minimized flag and keeps the other state bits, such as maximized.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    QStringList files;
    for (const QString &argument : arguments) {
        // Only arguments ending in ".kiv", in any letter case, are opened; the rest are ignored.
        if (argument.endsWith(QStringLiteral(".kiv"), Qt::CaseInsensitive))
            files.append(argument);
    }
    openFiles(files);
}

void MainWindow::openFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // Before the library has loaded, the paths wait for libraryLoaded and this runs once more; the
    // connection removes itself after firing.
    if (!m_parts.loaded || m_parts.loading) {
        connect(this, &MainWindow::libraryLoaded, this, [this, paths] { openFiles(paths); }, Qt::SingleShotConnection);
        return;
    }
    const OpenedBooks opened = openBookFiles(*m_parts.lexicon, m_parts.libraryFolder, paths,
                                             [this](const QString &caption, const QString &text) {
                                                 m_parts.prompts.showMessage(QMessageBox::Warning, caption, text);
                                             });
    // Each newly added book gets a button; the book to show opens with its first entry selected.
    for (core::Book *book : opened.added)
        addBookButton(book);
    if (opened.show)
        showBook(opened.show, true);
    raise();
    activateWindow();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Only a change into the minimized state with minimize-to-tray switched on goes further.
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized) ||
        !m_live->minimizeToTray())
        return;
    // The state from before minimizing is passed on, so restoring can return to it, e.g.
    // maximized.
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    // Hidden once the minimize has finished; without a notification area it stays minimized.
    QTimer::singleShot(0, this, [this, before] {
        // A window restored in the meantime is left as it is.
        if (windowState() & Qt::WindowMinimized)
            m_tray->minimizeToTray(before);
    });
}

// ---- The helpers' commands, for the program and its tests --------------------------------------

void MainWindow::showBook(core::Book *book, bool selectFirst) { m_navigator->showBook(book, selectFirst); }
void MainWindow::goToTopic(core::EntryID id, bool navigating) { m_navigator->goToTopic(id, navigating); }
void MainWindow::highlightSearchText(const std::string &text) { m_navigator->highlightSearchText(text); }
void MainWindow::addBookButton(core::Book *book) { m_navigator->addBookButton(book); }
void MainWindow::rebuildLibraryPane() { m_navigator->rebuildLibraryPane(); }
void MainWindow::setFontSize(int step) { m_live->setFontSize(step); }
int MainWindow::fontSize() const { return m_live->fontSize(); }
core::SaveAll::Result MainWindow::fileSaveAll() { return m_saves->fileSaveAll(); }
void MainWindow::fileSaveAllInBackground() { m_saves->fileSaveAllInBackground(); }
void MainWindow::autosaveTimerTimer() { m_saves->autosaveTimerTimer(); }
bool MainWindow::finishSaves() { return m_saves->finishSaves(); }

bool MainWindow::outlookBtnDragOver(core::Book *target, const QObject *source) const
{
    return m_entries->outlookBtnDragOver(target, source);
}

void MainWindow::outlookBtnDragDrop(core::Book *target) { m_entries->outlookBtnDragDrop(target); }

} // namespace kiv::app
