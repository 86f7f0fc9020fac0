#include "mainwindow.h"

#include "aboutform.h"
#include "addbookdialog.h"
#include "backgroundsaver.h"
#include "bookdialog.h"
#include "booksymbol.h"
#include "controlbar.h"
#include "librarypane.h"
#include "mainactions.h"
#include "qtcodec.h"
#include "bookfileopener.h"
#include "htmlsiteflow.h"
#include "saveasflow.h"
#include "setupdialog.h"
#include "startframe.h"
#include "traycontrol.h"

#include "app/backlinks/backlinkspanel.h"
#include "app/bookview/entrytreemodel.h"
#include "app/import/importwizard.h"
#include "app/bookview/lexiconframe.h"
#include "app/publish/bookdownload.h"
#include "app/publish/publishwizard.h"
#include "app/publish/updatedialog.h"
#include "app/publish/updatesettings.h"
#include "app/publish/weeklycheck.h"
#include "app/print/printflow.h"
#include "app/search/searchframe.h"
#include "core/engine/book.h"
#include "core/engine/damagedcopy.h"
#include "core/import/importsettings.h"
#include "core/shell/booklifecycle.h"
#include "core/shell/fontsizes.h"
#include "core/shell/historystore.h"
#include "core/shell/libraryfolder.h"
#include "core/shell/libraryload.h"
#include "core/shell/navigationhistory.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolBox>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace kiv::app {

namespace {

const QString kCloseWithUnsavedBooksQuestion =
    QStringLiteral("Nicht alle B\u00fccher konnten gespeichert werden. Ihre \u00c4nderungen gehen verloren, wenn "
                   "Kiv! jetzt beendet wird.\n\nTrotzdem beenden?");

using A = core::ActionId;

constexpr int kStatusWidths[] = {140, 150, 30, 200};
constexpr int kSplitterWidth = 4;
constexpr int kSearchHeight = 230;

// Core messages end their lines with CR LF; a label wants plain line feeds.
QString messageText(const std::string &cp1252)
{
    QString text = toQString(cp1252);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString fromPath(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// Events after which the enabling rules may have changed: input, focus, windows coming and going.
bool wakesIdle(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::FocusIn:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<core::SettingsStore> store, QWidget *parent)
    : QMainWindow(parent), m_store(std::move(store))
{
    m_showMessage = [this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    m_askQuestion = [this](const QString &caption, const QString &text) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    formCreate();
}

MainWindow::~MainWindow()
{
    // The worker holds snapshots only, but its report must not find the window half gone.
    m_saver->waitAndFinish();
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    m_idleTimer.stop();
    m_clockTimer.stop();
    m_autoSaveTimer.stop();
    // The book view, the search bar and the pane point into the library and report to this
    // window while they go: they go first, while both are still whole.
    delete takeCentralWidget();
}

// ---- Construction ----------------------------------------------------------------------------

void MainWindow::formCreate()
{
    setWindowTitle(QStringLiteral("KiV !"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/kiv.svg")));
    resize(988, 700);
    buildUi();
    connectActions();
    m_settings = core::readSettings(*m_store);
    applySettings();

    m_saver = new BackgroundSaver(this);
    m_saver->setFinishedHandler([this](const core::SaveAll::Result &result) { reportSaveResult(result); });

    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    connect(&m_idleTimer, &QTimer::timeout, this, &MainWindow::idleTick);
    m_clockTimer.setSingleShot(true);
    connect(&m_clockTimer, &QTimer::timeout, this, &MainWindow::scheduleIdle);
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &MainWindow::autosaveTimerTimer);

    // The clipboard is asked when it changes, not at every idle moment.
    QClipboard *clipboard = QApplication::clipboard();
    const auto clipboardChanged = [this, clipboard] {
        const QMimeData *data = clipboard->mimeData();
        m_clipboardHasText = data && data->hasText();
        scheduleIdle();
    };
    connect(clipboard, &QClipboard::dataChanged, this, clipboardChanged);
    clipboardChanged();
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::scheduleIdle);
    qApp->installEventFilter(this);
}

void MainWindow::buildUi()
{
    m_actions = new MainActions(this);
    m_actions->buildMenuBar(menuBar());

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_controlBar = new ControlBar(central);
    m_controlBar->setObjectName(QStringLiteral("ControlBar1"));
    m_toolBar = m_actions->buildToolBar(m_controlBar);
    m_controlBar->setToolBar(m_toolBar);
    column->addWidget(m_controlBar);

    m_splitter1 = new QSplitter(Qt::Horizontal, central);
    m_splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_splitter1->setHandleWidth(kSplitterWidth);
    m_splitter1->setChildrenCollapsible(false);
    column->addWidget(m_splitter1, 1);

    m_libraryPane = new LibraryPane(m_splitter1);
    m_splitter1->addWidget(m_libraryPane);

    auto *panel1 = new QWidget(m_splitter1);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *clientColumn = new QVBoxLayout(panel1);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    m_splitter2 = new QSplitter(Qt::Vertical, panel1);
    m_splitter2->setObjectName(QStringLiteral("Splitter2"));
    m_splitter2->setHandleWidth(kSplitterWidth);
    m_splitter2->setChildrenCollapsible(false);
    clientColumn->addWidget(m_splitter2);
    m_searchFrame = new SearchFrame(m_splitter2);
    m_searchFrame->hide();
    m_splitter2->addWidget(m_searchFrame);
    m_pages = new QStackedWidget(m_splitter2);
    m_pages->setMinimumHeight(120);
    m_splitter2->addWidget(m_pages);
    m_splitter2->setStretchFactor(0, 0);
    m_splitter2->setStretchFactor(1, 1);
    m_startFrame = new StartFrame(m_pages);
    m_lexiconFrame = new LexiconFrame(m_pages);
    m_blankPage = new QWidget(m_pages);
    m_pages->addWidget(m_startFrame);
    m_pages->addWidget(m_lexiconFrame);
    m_pages->addWidget(m_blankPage);
    m_pages->setCurrentWidget(m_startFrame);
    m_splitter1->addWidget(panel1);
    m_splitter1->setStretchFactor(0, 0);
    m_splitter1->setStretchFactor(1, 1);
    setCentralWidget(central);

    for (std::size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setFixedWidth(kStatusWidths[i]);
        panel->setContentsMargins(4, 0, 4, 0);
        statusBar()->addWidget(panel);
        m_statusPanels[i] = panel;
    }
    statusPanel(2)->setAlignment(Qt::AlignCenter);
    // Wide enough for "EINF" in the running font, never narrower than its 30 pixels.
    statusPanel(2)->setContentsMargins(0, 0, 0, 0);
    statusPanel(2)->setFixedWidth(std::max(kStatusWidths[2], statusPanel(2)->fontMetrics().horizontalAdvance(
                                                                 QStringLiteral("EINF")) + 8));
    statusPanel(2)->setText(toQString(core::insertModeText(false)));

    m_lexiconFrame->setEntryMenu(m_actions->entryTreeMenu());
    m_tray = new TrayControl(this, m_actions->action(A::EditNewEntry), m_actions->action(A::FileQuit));
    // The two dialogs that live for the whole run and are shown again and again.
    m_setupDialog = new SetupDialog(this);
    m_bookDialog = new BookDialog(this);
}

void MainWindow::connectActions()
{
    const auto on = [this](A id, void (MainWindow::*handler)()) {
        connect(m_actions->action(id), &QAction::triggered, this, handler);
    };
    on(A::FileNewBook, &MainWindow::fileNewBookExecute);
    on(A::FileOpen, &MainWindow::fileOpenExecute);
    on(A::FileDelete, &MainWindow::fileDeleteExecute);
    connect(m_actions->action(A::FileSaveAll), &QAction::triggered, this, [this] { fileSaveAllInBackground(); });
    on(A::FileImport, &MainWindow::fileImportExecute);
    on(A::FileInternet, &MainWindow::fileInternetExecute);
    on(A::FilePublish, &MainWindow::filePublishExecute);
    on(A::EditProperties, &MainWindow::editPropertiesExecute);
    on(A::FileExport, &MainWindow::fileExportExecute);
    on(A::FileExportHelp, &MainWindow::fileExportHelpExecute);
    connect(m_actions->action(A::FileExportHtml), &QAction::triggered, this, [this] {
        if (m_lexicon)
            exportHtmlSite(this, *m_lexicon);
    });
    connect(m_actions->action(A::FilePrint), &QAction::triggered, this, [this] { printExecute(false); });
    connect(m_actions->action(A::FilePdf), &QAction::triggered, this, [this] { printExecute(true); });
    on(A::FileQuit, &MainWindow::fileQuitExecute);
    on(A::EditNewEntry, &MainWindow::editNewEntryExecute);
    on(A::EditNewSubEntry, &MainWindow::editNewSubEntryExecute);
    on(A::EditDeleteEntry, &MainWindow::editDeleteEntryExecute);
    on(A::EditUndo, &MainWindow::editUndoExecute);
    connect(m_actions->action(A::EditCut), &QAction::triggered, this, [this] { editClipboardExecute("cut"); });
    connect(m_actions->action(A::EditCopy), &QAction::triggered, this, [this] { editClipboardExecute("copy"); });
    connect(m_actions->action(A::EditPaste), &QAction::triggered, this, [this] { editClipboardExecute("paste"); });
    on(A::EditSearch, &MainWindow::editSearchExecute);
    on(A::EditSetup, &MainWindow::editSetupExecute);
    on(A::About, &MainWindow::aboutExecute);
    on(A::BrowseBack, &MainWindow::browseBackExecute);
    on(A::BrowseForward, &MainWindow::browseForwardExecute);
    connect(m_actions->action(A::ToolbarStandard), &QAction::triggered, this, &MainWindow::toolbarStandardExecute);
    connect(m_actions->action(A::ToolbarLargeIcons), &QAction::triggered, this,
            &MainWindow::toolbarLargeIconsExecute);
    connect(m_actions->action(A::ToolBarShowCaptions), &QAction::triggered, this,
            &MainWindow::toolBarShowCaptionsExecute);
    connect(m_actions->action(A::BookList), &QAction::triggered, this, &MainWindow::bookListExecute);
    for (const core::ActionInfo &info : core::actionTable())
        connect(m_actions->action(info.id), &QAction::triggered, this, &MainWindow::scheduleIdle);

    connect(m_actions->fontGroup(), &QActionGroup::triggered, this,
            [this](QAction *item) { setFontSize(item->data().toInt()); });
    // A menu may open before the loop has been idle since the click that opened it.
    for (QMenu *menu : {m_actions->bookMenu(), m_actions->editMenu(), m_actions->viewMenu(),
                        m_actions->bookButtonMenu(), m_actions->entryTreeMenu(), m_actions->categoryBarMenu(),
                        m_tray->menu()})
        connect(menu, &QMenu::aboutToShow, this, &MainWindow::actionList1Update);
    connect(m_actions->backMenu(), &QMenu::aboutToShow, this, &MainWindow::browseHistoryPopup);
    connect(m_actions->forwardMenu(), &QMenu::aboutToShow, this, &MainWindow::browseFuturePopup);

    connect(m_controlBar, &ControlBar::doubleClicked, this, [this] { m_actions->action(A::EditSetup)->trigger(); });

    connect(m_libraryPane, &LibraryPane::bookClicked, this, &MainWindow::bookButtonClick);
    connect(m_libraryPane, &LibraryPane::bookContextMenu, this, &MainWindow::bookButtonContextPopup);
    connect(m_libraryPane, &LibraryPane::categoryBarContextMenu, this,
            [this](const QPoint &at) { m_actions->categoryBarMenu()->popup(at); });
    connect(m_libraryPane, &LibraryPane::newBookRequested, this, [this] { triggerFresh(A::FileNewBook); });
    connect(m_libraryPane, &LibraryPane::closeRequested, this, [this] {
        m_libraryWidth = m_libraryPane->width();
        m_libraryPane->hide();
        scheduleIdle();
    });
    connect(m_libraryPane, &LibraryPane::entryDropped, this, &MainWindow::outlookBtnDragDrop);
    // Remembered as the user drags it, so a hidden window still writes the width it had.
    connect(m_splitter1, &QSplitter::splitterMoved, this, [this] {
        if (m_libraryPane->isVisible())
            m_libraryWidth = m_libraryPane->width();
    });
    m_libraryPane->setDropCheck(
        [this](core::Book *target, const QDropEvent &event) { return outlookBtnDragOver(target, event.source()); });

    connect(m_lexiconFrame, &LexiconFrame::statusPanelText, this, &MainWindow::setStatusPanel);
    // Changes that no input event announces still reach the enabling rules.
    connect(m_lexiconFrame->topicsView()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::scheduleIdle);
    connect(m_lexiconFrame->helpPanel(), &HelpPanel::selectionChange, this, &MainWindow::scheduleIdle);
    connect(m_lexiconFrame->helpPanel(), &HelpPanel::editing, this, &MainWindow::scheduleIdle);
    connect(m_lexiconFrame, &LexiconFrame::editNewEntryRequested, this, [this] { triggerFresh(A::EditNewEntry); });
    connect(m_lexiconFrame, &LexiconFrame::editDeleteEntryRequested, this,
            [this] { triggerFresh(A::EditDeleteEntry); });
    connect(m_lexiconFrame, &LexiconFrame::editPropertiesRequested, this,
            [this] { triggerFresh(A::EditProperties); });

    m_searchFrame->setCurrentBookSource([this] { return m_lexiconFrame->currentBook(); });
    connect(m_searchFrame, &SearchFrame::openHit, this, [this](core::EntryID id, const std::string &text) {
        goToTopic(id, false);
        highlightSearchText(text);
    });

    connect(m_setupDialog, &SetupDialog::toolBarLookChanged, this, [this](const core::ToolBarLook &look) {
        m_largeIcons = look.largeIcons;
        m_showCaptions = look.showCaptions;
        m_captionsRight = look.captionsRight;
        applyToolBarLook();
    });
    connect(m_setupDialog, &SetupDialog::autoSaveChanged, this, [this](bool running, int minutes) {
        m_autoSaveOn = running;
        m_autoSaveTimer.setInterval(core::autoSaveIntervalMs(minutes));
        applyAutoSave();
    });
    connect(m_setupDialog, &SetupDialog::minimizeToTrayChanged, this, [this](bool flag) { m_minimizeToTray = flag; });
}

void MainWindow::applySettings()
{
    setFontSize(m_settings.fontSize);
    m_toolbarShown = m_settings.showToolbar;
    m_showCaptions = m_settings.showCaptions;
    m_captionsRight = m_settings.showCaptionsRight;
    m_largeIcons = m_settings.showLargeIcons;
    applyToolBarLook();
    m_libraryPane->show(); // "Loading..." until the deferred step has filled it
    m_autoSaveOn = m_settings.autoSave;
    m_autoSaveTimer.setInterval(core::autoSaveIntervalMs(m_settings.autoSaveMinutes));
    applyAutoSave();
    m_minimizeToTray = m_settings.minimizeToTray;
    m_libraryWidth = std::max(m_settings.libraryWidth, 0);
    m_splitter1->setSizes({m_libraryWidth, std::max(width() - m_libraryWidth, 1)});
    m_lexiconFrame->setTreeWidth(m_settings.topicListWidth == 0 ? 200 : m_settings.topicListWidth);
    buildBacklinksPanel();
}

void MainWindow::buildBacklinksPanel()
{
    m_backlinksDock = new QDockWidget(QStringLiteral("Erw\u00E4hnt in"), this);
    m_backlinksDock->setObjectName(QStringLiteral("BacklinksDock"));
    m_backlinksDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_backlinksPanel = new BacklinksPanel([](std::int32_t symbol) { return bookSymbolIcon(symbol); }, m_backlinksDock);
    m_backlinksDock->setWidget(m_backlinksPanel);
    addDockWidget(Qt::BottomDockWidgetArea, m_backlinksDock);
    m_backlinksDock->setVisible(m_settings.showBacklinks);
    m_actions->viewMenu()->addAction(m_backlinksDock->toggleViewAction());
    // A click shows the entry as a link does: with history.
    connect(m_backlinksPanel, &BacklinksPanel::entryActivated, this, [this](core::EntryID id) { goToTopic(id, false); });
    // A saved text goes into the index at once; other changes make it anew in idle time.
    connect(m_lexiconFrame, &LexiconFrame::entryTextSaved, this, [this](core::EntryID id) {
        if (m_lexicon)
            m_backlinks.textChanged(*m_lexicon, id);
    });
    // Polled rather than told: the entry on display changes along many paths, and the check is
    // two comparisons when nothing changed.
    m_backlinksTimer.setInterval(200);
    connect(&m_backlinksTimer, &QTimer::timeout, this, &MainWindow::updateBacklinksPanel);
    connect(m_backlinksDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) {
            m_backlinksTimer.start();
            updateBacklinksPanel();
            scheduleIdle(); // the index may still have to be made
        } else {
            m_backlinksTimer.stop();
        }
    });
}

void MainWindow::updateBacklinksPanel()
{
    if (!m_lexicon || !m_backlinksDock->isVisible())
        return;
    const core::EntryID shown = isBookViewShown() ? m_lexiconFrame->helpPanel()->topicId() : 0;
    m_backlinksPanel->showFor(*m_lexicon, m_backlinks, shown, m_backlinks.generation());
}

void MainWindow::applyToolBarLook()
{
    m_actions->setToolBarLook(m_largeIcons, m_showCaptions, m_captionsRight);
    m_controlBar->setVisible(m_toolbarShown);
    // The row follows the tool bar whichever way its look changed, so no button is ever cut off.
    m_controlBar->setRowHeight(m_toolBar->sizeHint().height() + 4);
    scheduleIdle();
}

void MainWindow::applyAutoSave()
{
    // A period of zero means running but never firing, and is written back as it was.
    if (m_autoSaveOn && m_autoSaveTimer.interval() > 0)
        m_autoSaveTimer.start();
    else
        m_autoSaveTimer.stop();
}

// ---- Start-up and shutdown -------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    actionList1Update();
    // Loading waits until the window has been painted once, so the user sees it start: a window
    // that is shown is not on the screen yet, and the load would keep it blank until it is done.
    if (m_painted)
        QTimer::singleShot(0, this, &MainWindow::wmUser);
    else
        m_startPending = true;
    refreshInsertIndicator();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    m_painted = true;
    if (m_startPending) {
        m_startPending = false;
        QTimer::singleShot(0, this, &MainWindow::wmUser);
    }
}

void MainWindow::wmUser()
{
    repaint();
    if (!m_lexicon) {
        m_lexicon = std::make_unique<core::Lexicon>();
        m_lexiconFrame->setLexicon(m_lexicon.get());
        m_searchFrame->setLexicon(m_lexicon.get());
        m_libraryFolder = core::libraryFolder();

        m_loading = true;
        core::LibraryLoadCallbacks callbacks;
        callbacks.progress = [this](int done, int total) { m_libraryPane->setProgress(done, total); };
        callbacks.problem = [this](const core::BookProblem &problem) {
            showMessage(problem.skipped   ? QMessageBox::Information
                        : problem.damaged ? QMessageBox::Warning
                                          : QMessageBox::Critical,
                        messageText(problem.caption), messageText(problem.text));
        };
        core::loadLibrary(*m_lexicon, m_libraryFolder, callbacks);
        m_loading = false;

        m_libraryPane->showCategoryBar();
        rebuildLibraryPane();
        core::restoreHistory(m_lexiconFrame->history(), *m_lexicon, *m_store);
        m_loaded = true;
        actionList1Update();
        // The weekly look for newer books, when the user switched it on in "Aktualisieren".
        WeeklyUpdateCheck::startIfDue(this, *m_lexicon,
                                      [this](const QString &text) { statusBar()->showMessage(text, 60000); });
        emit libraryLoaded();
    }
    m_idleInstalled = true;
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
    if (m_closed)
        return true;
    m_autoSaveTimer.stop();
    const core::SaveAll::Result saved = fileSaveAll();
    // Closing would throw away what could not be written: the user may rather stay and save the
    // book elsewhere.
    if (!saved.skipped && !saved.ok()) {
        if (m_tray->inTray())
            m_tray->restore();
        if (!askQuestion(QStringLiteral("Kiv! beenden"), kCloseWithUnsavedBooksQuestion)) {
            applyAutoSave();
            return false;
        }
    }
    m_closed = true;
    if (m_tray->inTray())
        m_tray->removeIcon();
    core::writeSettings(*m_store, currentSettings());
    if (m_lexicon)
        core::saveHistory(m_lexiconFrame->history(), *m_lexicon, *m_store);
    m_store->flush();
    emit closed();
    return true;
}

core::Settings MainWindow::currentSettings() const
{
    core::Settings values = m_settings;
    values.fontSize = m_fontSize;
    values.showLibrary = !m_libraryPane->isHidden();
    values.showBacklinks = m_backlinksDock && !m_backlinksDock->isHidden();
    values.libraryWidth = m_libraryPane->isVisible() ? m_libraryPane->width() : m_libraryWidth;
    values.topicListWidth = m_lexiconFrame->treeWidth();
    values.showToolbar = m_toolbarShown;
    values.showLargeIcons = m_largeIcons;
    values.showCaptions = m_showCaptions;
    values.showCaptionsRight = m_captionsRight;
    values.minimizeToTray = m_minimizeToTray;
    values.autoSave = m_autoSaveOn;
    values.autoSaveMinutes = core::autoSaveMinutesOf(m_autoSaveTimer.interval());
    // Nothing open or shown: the stored names are left alone.
    values.lastSection = m_libraryPane->openCaption();
    values.lastBook.reset();
    if (const core::Book *book = m_lexiconFrame->currentBook())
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

// ---- Idle time -------------------------------------------------------------------------------

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (wakesIdle(event->type()) && watched->isWidgetType()) {
        scheduleIdle();
        if (event->type() == QEvent::KeyRelease && window() == static_cast<QWidget *>(watched)->window())
            refreshInsertIndicator();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::scheduleIdle()
{
    if (!m_idleTimer.isActive())
        m_idleTimer.start();
}

void MainWindow::idleTick()
{
    actionList1Update();
    if (!m_idleInstalled || !m_loaded || m_loading)
        return;
    if (!idleHandler())
        m_idleTimer.start(); // more work: come back as soon as the queue is empty again
    else
        scheduleClock();
}

bool MainWindow::idleHandler()
{
    if (!m_lexicon)
        return true;
    core::IdleIndexer::Result result = m_indexer.idle(*m_lexicon, !m_lexiconFrame->statusText().empty());
    // The links index follows the term tables, one slice per call as well.
    if (result.done && m_backlinks.step(*m_lexicon))
        result.done = false;
    statusPanel(0)->setText(toQString(result.indexingStatus));
    if (result.showClock)
        setStatusPanel(3, toQString(core::currentClockText()), Qt::AlignRight | Qt::AlignVCenter);
    return result.done;
}

void MainWindow::scheduleClock()
{
    // Wakes up just after the next full minute, so the clock never shows a stale time.
    const QDateTime now = QDateTime::currentDateTime();
    const int second = now.time().second();
    const int ms = now.time().msec();
    m_clockTimer.start((60 - second) * 1000 - ms + 50);
}

void MainWindow::setStatusPanel(int index, const QString &text, Qt::Alignment alignment)
{
    if (index < 0 || index >= static_cast<int>(m_statusPanels.size()))
        return;
    statusPanel(index)->setAlignment(alignment);
    statusPanel(index)->setText(text);
    if (index == 3 && text.isEmpty())
        scheduleIdle(); // the mouse left the link: the clock comes back at once
}

void MainWindow::refreshInsertIndicator()
{
    statusPanel(2)->setText(toQString(core::insertModeText(m_lexiconFrame->helpPanel()->insertMode())));
}

bool MainWindow::isBookViewShown() const { return m_pages->currentWidget() == m_lexiconFrame; }

core::ActionState MainWindow::gatherActionState() const
{
    core::ActionState s;
    s.libraryExists = m_lexicon != nullptr;
    s.libraryBookCount = m_lexicon ? m_lexicon->bookCount() : 0;
    s.bookViewVisible = isBookViewShown();
    s.takeBook(m_lexiconFrame->currentBook());
    s.selectedNodes = static_cast<int>(m_lexiconFrame->topicsView()->selectionModel()->selectedRows().size());
    s.canUndoDelete = m_deleteUndo.book() && m_deleteUndo.book()->canChange();

    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        s.focusInTextEdit = true;
        s.textSelected = line->hasSelectedText();
    } else if (auto *rich = qobject_cast<QTextEdit *>(focus)) {
        s.focusInTextEdit = true;
        s.textSelected = rich->textCursor().hasSelection();
    }
    s.clipboardHasText = m_clipboardHasText;

    const core::NavigationHistory &history = m_lexiconFrame->history();
    s.backCount = history.active() ? static_cast<int>(history.back().size()) : 0;
    s.forwardCount = history.active() ? static_cast<int>(history.forward().size()) : 0;

    s.toolbarVisible = m_toolbarShown;
    s.largeIcons = m_largeIcons;
    s.showCaptions = m_showCaptions;
    s.libraryPaneVisible = !m_libraryPane->isHidden();
    return s;
}

void MainWindow::actionList1Update() { m_actions->apply(core::evaluateActions(gatherActionState())); }

void MainWindow::triggerFresh(A id)
{
    actionList1Update();
    m_actions->action(id)->trigger();
}

// ---- The library pane and the book view -------------------------------------------------------

void MainWindow::addBookButton(core::Book *book)
{
    m_libraryPane->addBookButton(book);
    scheduleIdle(); // a new book has titles to index
}

void MainWindow::rebuildLibraryPane()
{
    if (m_lexicon)
        m_libraryPane->rebuild(*m_lexicon);
}

void MainWindow::showBook(core::Book *book, bool selectFirst)
{
    if (!book)
        return;
    m_libraryPane->openGroupOf(book);
    if (isBookViewShown())
        m_lexiconFrame->helpPanel()->setTopicId(0);
    m_lexiconFrame->setBook(book);
    if (selectFirst && m_lexiconFrame->topLevelCount() > 0)
        m_lexiconFrame->selectNode(m_lexiconFrame->treeModel()->index(0, 0));
    m_pages->setCurrentWidget(m_lexiconFrame); // also hides the start frame
    actionList1Update();
}

void MainWindow::hideStartFrame()
{
    if (m_pages->currentWidget() == m_startFrame)
        m_pages->setCurrentWidget(m_blankPage);
}

void MainWindow::bookButtonClick(core::Book *book)
{
    m_libraryPane->openGroupOf(book);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showBook(book, true);
    if (isBookViewShown())
        m_lexiconFrame->topicsView()->setFocus();
    else
        m_libraryPane->categoryBar()->setFocus();
    QApplication::restoreOverrideCursor();
}

void MainWindow::bookButtonContextPopup(core::Book *book, const QPoint &globalPos)
{
    bookButtonClick(book);
    actionList1Update();
    m_actions->bookButtonMenu()->popup(globalPos);
}

void MainWindow::goToTopic(core::EntryID id, bool navigating)
{
    if (!m_lexicon)
        return;
    const core::TopicJump jump = core::planGoToTopic(*m_lexicon, m_lexiconFrame->currentBook(), id);
    if (!jump.show)
        return;
    core::NavigationHistory &history = m_lexiconFrame->history();
    history.setNavigating(navigating);
    if (jump.switchBook || !isBookViewShown())
        showBook(jump.book, false);
    m_lexiconFrame->helpPanel()->setTopicId(id);
    history.setNavigating(false);
    actionList1Update();
}

void MainWindow::highlightSearchText(const std::string &text) { m_lexiconFrame->helpPanel()->highlightText(text); }

// ---- History ---------------------------------------------------------------------------------

void MainWindow::browseBackExecute()
{
    m_lexiconFrame->history().goBack([this](core::EntryID id) { goToTopic(id, true); });
}

void MainWindow::browseForwardExecute()
{
    m_lexiconFrame->history().goForward([this](core::EntryID id) { goToTopic(id, true); });
}

void MainWindow::browseHistoryPopup()
{
    QMenu *menu = m_actions->backMenu();
    menu->clear();
    if (!m_lexicon)
        return;
    for (const core::HistoryMenuItem &item : m_lexiconFrame->history().backMenu(*m_lexicon)) {
        QAction *a = menu->addAction(item.symbol >= 0 ? bookSymbolIcon(item.symbol) : QIcon(), toQString(item.caption));
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            m_lexiconFrame->history().backMenuClick(tag, [this](core::EntryID id) { goToTopic(id, true); });
        });
    }
}

void MainWindow::browseFuturePopup()
{
    QMenu *menu = m_actions->forwardMenu();
    menu->clear();
    if (!m_lexicon)
        return;
    for (const core::HistoryMenuItem &item : m_lexiconFrame->history().forwardMenu(*m_lexicon)) {
        QAction *a = menu->addAction(item.symbol >= 0 ? bookSymbolIcon(item.symbol) : QIcon(), toQString(item.caption));
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            m_lexiconFrame->history().forwardMenuClick(tag, [this](core::EntryID id) { goToTopic(id, true); });
        });
    }
}

// ---- Entry commands --------------------------------------------------------------------------

void MainWindow::newEntry(core::EntryID parent)
{
    core::Book *book = m_lexiconFrame->currentBook();
    if (!book || !book->canChange() || book->removed)
        return;
    std::unique_ptr<core::Entry> entry = book->makeEntry();
    if (parent != 0) {
        core::StructEntry *child = core::asStruct(*entry);
        if (!child)
            return;
        child->parent = parent;
    }
    entry->title = "<neu>";
    if (const core::Status added = m_lexiconFrame->addEntry(std::move(entry)); !added) {
        showMessage(QMessageBox::Warning, QStringLiteral("Neuer Eintrag"), messageText(added.message()));
        return;
    }
    HelpPanel *panel = m_lexiconFrame->helpPanel();
    panel->setBrowserMode(BrowserMode::EditBoth);
    panel->setEditMode(EditMode::EditTitle);
    // The placeholder is selected, so the title the user types takes its place.
    if (auto *title = panel->findChild<QLineEdit *>())
        title->selectAll();
}

void MainWindow::editNewEntryExecute() { newEntry(0); }

void MainWindow::editNewSubEntryExecute()
{
    const core::EntryID parent = m_lexiconFrame->focusedEntryId();
    if (parent != 0)
        newEntry(parent);
}

core::EntryID MainWindow::nextSiblingOfFocused() const
{
    const QModelIndex node = m_lexiconFrame->topicsView()->currentIndex();
    return EntryTreeModel::entryId(node.sibling(node.row() + 1, 0));
}

void MainWindow::afterEntryRemoved(core::EntryID next)
{
    m_lexiconFrame->history().purge(*m_lexicon);
    if (m_lexiconFrame->topLevelCount() > 0) {
        QModelIndex node = next ? m_lexiconFrame->findNode(next) : QModelIndex();
        if (!node.isValid())
            node = m_lexiconFrame->treeModel()->index(0, 0);
        // The view may have moved the selection on by itself while the row went; selecting anew
        // makes sure the panel shows the entry that is selected.
        m_lexiconFrame->topicsView()->selectionModel()->clearSelection();
        m_lexiconFrame->selectNode(node);
    } else {
        HelpPanel *panel = m_lexiconFrame->helpPanel();
        panel->setTopicId(0);
        panel->setBrowserMode(BrowserMode::BrowseOnly);
        panel->setEditMode(EditMode::NotEditing);
    }
}

void MainWindow::editDeleteEntryExecute()
{
    core::Book *book = m_lexiconFrame->currentBook();
    const core::EntryID id = m_lexiconFrame->focusedEntryId();
    core::Entry *entry = book ? book->entryById(id) : nullptr;
    if (!entry || entry->deleted || !book->canChange())
        return;
    const core::EntryID next = nextSiblingOfFocused();
    m_deleteUndo.record(*book, book->deleteEntry(entry));
    m_lexiconFrame->removeNode(id);
    book->markModified();
    afterEntryRemoved(next);
    // The following entry stays shown, but nothing is selected until the user picks a node, so
    // a second Delete does not take another entry.
    m_lexiconFrame->topicsView()->selectionModel()->clearSelection();
    actionList1Update();
}

void MainWindow::editUndoExecute()
{
    core::Book *book = m_deleteUndo.book();
    if (!book || !book->canChange())
        return;
    if (m_lexiconFrame->currentBook() != book || !isBookViewShown())
        showBook(book, false);
    const core::EntryID id = m_deleteUndo.undo();
    const QModelIndex node = m_lexiconFrame->restoreNode(id);
    if (node.isValid())
        m_lexiconFrame->selectNode(node); // shows the entry that came back
    actionList1Update();
    scheduleIdle();
}

void MainWindow::editClipboardExecute(const char *slot)
{
    // The focused edit does the work when the request arrives.
    if (QWidget *focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot, Qt::QueuedConnection);
}

void MainWindow::editSearchExecute()
{
    if (!m_searchFrame->isVisible())
        m_splitter2->setSizes({kSearchHeight, std::max(m_splitter2->height() - kSearchHeight, 120)});
    m_searchFrame->show();
    m_searchFrame->focusSearchText();
    hideStartFrame();
}

bool MainWindow::outlookBtnDragOver(core::Book *target, const QObject *source) const
{
    const QTreeView *tree = m_lexiconFrame->topicsView();
    const bool fromTree = source && (source == tree || source == tree->viewport());
    return fromTree && core::canDropEntryOnBook(target, m_lexiconFrame->currentBook());
}

void MainWindow::outlookBtnDragDrop(core::Book *target)
{
    core::Book *current = m_lexiconFrame->currentBook();
    const core::EntryID id = m_lexiconFrame->focusedEntryId();
    if (!current || !target || id == 0 || !core::canDropEntryOnBook(target, current))
        return;
    // The moved copy must carry what the user has typed into the entry so far.
    if (m_lexiconFrame->helpPanel()->topicId() == id)
        commitEntryBeingEdited();
    const core::EntryID next = nextSiblingOfFocused();
    const core::MoveEntryResult moved = core::moveEntryToBook(*current, id, *target);
    if (!moved.status) {
        showMessage(QMessageBox::Warning, QStringLiteral("Eintrag verschieben"), messageText(moved.status.message()));
        return;
    }
    m_lexiconFrame->removeNode(id);
    afterEntryRemoved(next);
    scheduleIdle();
}

// ---- Book commands ---------------------------------------------------------------------------

bool MainWindow::runBookDialog(core::Book &book, bool newBookMode, bool *changed)
{
    if (m_runBookDialog)
        return m_runBookDialog(book, newBookMode, changed);
    m_bookDialog->setBook(book, newBookMode, *m_lexicon, m_libraryPane->model().captions(), m_libraryFolder);
    const bool ok = m_bookDialog->exec() == QDialog::Accepted;
    if (changed)
        *changed = ok && m_bookDialog->changed();
    return ok;
}

void MainWindow::fileNewBookExecute()
{
    if (!m_lexicon || m_loading)
        return;
    auto book = std::make_unique<core::Book>();
    if (!runBookDialog(*book, true, nullptr))
        return; // the book goes with the cancelled dialog
    const core::NewBookResult result = core::addNewBook(*m_lexicon, std::move(book));
    addBookButton(result.book);
    showBook(result.book, true);
    if (!result.status)
        showMessage(QMessageBox::Critical, QStringLiteral("Speichern fehlgeschlagen"),
                    messageText(result.status.message()));
}

void MainWindow::editPropertiesExecute()
{
    core::Book *book = m_lexiconFrame->currentBook();
    if (!book || !isBookViewShown())
        return;
    bool changed = false;
    if (!runBookDialog(*book, false, &changed))
        return;
    if (changed) {
        rebuildLibraryPane();
        // The header shows name and picture as they were read; the view reads the book afresh.
        m_lexiconFrame->setBook(nullptr);
    }
    showBook(book, false);
}

void MainWindow::fileOpenExecute()
{
    if (!m_lexicon || m_loading)
        return;
    const core::AddBookResult result =
        m_runAddBook ? m_runAddBook() : AddBookDialog::run(this, *m_lexicon, m_libraryFolder);
    if (result.kind == core::AddBookResult::Kind::Added) {
        addBookButton(result.book);
        // A book from an address is fetched right away; if that fails, "Aktualisieren" tries later.
        if (result.book && !result.book->updateUrl.empty() && result.book->entryCount() == 0 &&
            downloadAddedBook(this, *result.book))
            rebuildLibraryPane();
        showBook(result.book, true);
    } else if (result.kind == core::AddBookResult::Kind::AlreadyInLibrary && result.book) {
        showBook(result.book, true);
    }
}

void MainWindow::otherStart(const QStringList &arguments)
{
    if (m_tray->inTray())
        m_tray->restore();
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    QStringList files;
    for (const QString &argument : arguments) {
        if (argument.endsWith(QStringLiteral(".kiv"), Qt::CaseInsensitive))
            files.append(argument);
    }
    openFiles(files);
}

void MainWindow::openFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (!m_loaded || m_loading) {
        connect(this, &MainWindow::libraryLoaded, this, [this, paths] { openFiles(paths); }, Qt::SingleShotConnection);
        return;
    }
    const OpenedBooks opened = openBookFiles(*m_lexicon, m_libraryFolder, paths, [this](const QString &caption, const QString &text) {
        showMessage(QMessageBox::Warning, caption, text);
    });
    for (core::Book *book : opened.added)
        addBookButton(book);
    if (opened.show)
        showBook(opened.show, true);
    raise();
    activateWindow();
}

void MainWindow::fileDeleteExecute()
{
    core::Book *book = m_lexiconFrame->currentBook();
    if (!core::canDeleteBook(book))
        return;
    if (!askQuestion(toQString(core::kDeleteBookCaption), toQString(core::kDeleteBookQuestion)))
        return;
    finishSaves(); // a save under way would bring the file back
    m_pages->setCurrentWidget(m_blankPage);
    setStatusPanel(1, QString(), Qt::AlignLeft | Qt::AlignVCenter); // no entry of it is shown now
    const core::Status deleted = core::deleteBook(book);
    rebuildLibraryPane();
    m_lexiconFrame->history().purge(*m_lexicon);
    if (!deleted)
        showMessage(QMessageBox::Warning, toQString(core::kDeleteBookCaption), messageText(deleted.message()));
    actionList1Update();
}

void MainWindow::filePublishExecute()
{
    fileSaveAll();
    core::Book *book = m_lexiconFrame->currentBook();
    if (!book || book->modified)
        return; // not written: nothing to publish yet
    const bool wasAuthorCopy = book->authorCopy;
    PublishWizard::run(this, *book);
    if (!wasAuthorCopy && book->authorCopy)
        rebuildLibraryPane(); // the button gets the author's mark
    actionList1Update();
}

void MainWindow::fileImportExecute()
{
    if (!m_lexicon || m_loading)
        return;
    ImportWizard wizard(*m_lexicon, m_lexiconFrame->currentBook(), core::importSettingsPath(m_libraryFolder), this);
    if (m_execDialog)
        m_execDialog(wizard);
    else
        wizard.exec();
    if (std::unique_ptr<core::Book> book = wizard.takeNewBook()) {
        // A new book joins the library only when the book dialog is confirmed.
        if (!runBookDialog(*book, true, nullptr))
            return;
        const core::NewBookResult result = core::addNewBook(*m_lexicon, std::move(book));
        addBookButton(result.book);
        showBook(result.book, true);
        if (!result.status)
            showMessage(QMessageBox::Critical, QStringLiteral("Speichern fehlgeschlagen"),
                        messageText(result.status.message()));
    } else if (core::Book *changed = wizard.changedBook(); changed && changed == m_lexiconFrame->currentBook()) {
        // The view shows the book that received the entries: show it afresh.
        m_lexiconFrame->setBook(nullptr);
        showBook(changed, true);
    }
}

void MainWindow::fileInternetExecute()
{
    if (!m_lexicon || m_loading)
        return;
    UpdateDialog::Hooks hooks;
    hooks.icon = [](const core::Book &book) { return bookIcon(book); };
    hooks.release = [this](core::Book &book) {
        if (m_lexiconFrame->currentBook() != &book)
            return false;
        const bool shown = isBookViewShown();
        if (shown)
            m_lexiconFrame->helpPanel()->setTopicId(0);
        m_lexiconFrame->setBook(nullptr);
        if (shown)
            m_pages->setCurrentWidget(m_blankPage);
        return shown;
    };
    hooks.showAgain = [this](core::Book &book) {
        showBook(&book, true);
        if (isBookViewShown())
            m_lexiconFrame->topicsView()->setFocus();
    };
    UpdateDialog dialog(*m_lexicon, hooks, this);
    dialog.setOptions(updateOptionsFromSettings());
    dialog.exec();
    // Reloaded books have new entries; the history must not point into the old ones.
    m_lexiconFrame->history().purge(*m_lexicon);
    rebuildLibraryPane();
    actionList1Update();
}

void MainWindow::notAvailable(const QString &caption)
{
    showMessage(QMessageBox::Information, caption,
                QStringLiteral("Dieser Befehl steht in dieser Version noch nicht zur Verf\u00fcgung."));
}

void MainWindow::fileExportExecute()
{
    core::Book *book = m_lexiconFrame->currentBook();
    if (book && isBookViewShown() && book->canExport()) {
        finishSaves(); // a copy onto the book's own file must land after a save under way
        fileSaveAs(this, *book);
    }
}

void MainWindow::printExecute(bool pdf)
{
    core::Book *book = m_lexiconFrame->currentBook();
    if (!m_lexicon || !book || !isBookViewShown() || (pdf && !book->canExport()))
        return;
    const core::EntryID shown = m_lexiconFrame->helpPanel()->topicId();
    if (pdf)
        pdfFlow(this, *m_lexicon, *book, shown);
    else
        printFlow(this, *m_lexicon, *book, shown);
}

void MainWindow::fileExportHelpExecute()
{
    core::Book *book = m_lexiconFrame->currentBook();
    if (!book || !isBookViewShown() || !book->canExport())
        return;
    fileSaveAll();
    fileExportHelp(this, *book);
}

core::SaveAll::Batch MainWindow::prepareSaveAll()
{
    core::SaveAll::Hooks hooks;
    hooks.commitEdit = [this] { commitEntryBeingEdited(); };
    hooks.askFileName = [this](const core::Book &, const std::string &title) -> std::optional<std::string> {
        QApplication::restoreOverrideCursor();
        const QString folder = fromPath(m_libraryFolder);
        std::optional<QString> chosen;
        if (m_askSaveFileName) {
            chosen = m_askSaveFileName(toQString(title), folder);
        } else {
            QFileDialog dialog(this, toQString(title), folder, QStringLiteral("KiV! Datenbank (*.kiv)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("kiv"));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                chosen = dialog.selectedFiles().first();
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!chosen || chosen->isEmpty())
            return std::nullopt;
        // Only ".kiv" files belong to the library: a book saved under another name would be
        // missing at the next start.
        QString path = *chosen;
        if (!path.endsWith(QStringLiteral(".kiv"), Qt::CaseInsensitive))
            path += QStringLiteral(".kiv");
        return toPath(path);
    };
    // Only the snapshots are taken here; they cost a copy of the changed books' texts.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    core::SaveAll::Batch batch = m_saveAll.prepare(*m_lexicon, hooks);
    QApplication::restoreOverrideCursor();
    return batch;
}

core::SaveAll::Result MainWindow::fileSaveAll()
{
    // While the library loads, later books are still being read on other threads (a message box
    // about a damaged one keeps events running), and no book can have changes yet.
    if (!m_lexicon || m_loading)
        return {};
    core::SaveAll::Batch batch = prepareSaveAll();
    if (batch.early.skipped)
        return batch.early;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_saver->submit(std::move(batch));
    const core::SaveAll::Result result = m_saver->waitAndFinish();
    QApplication::restoreOverrideCursor();
    reportSaveResult(result);
    return result;
}

void MainWindow::fileSaveAllInBackground()
{
    if (!m_lexicon || m_loading) // see fileSaveAll
        return;
    core::SaveAll::Batch batch = prepareSaveAll();
    if (batch.early.skipped)
        return;
    if (batch.jobs.empty()) { // nothing to write: only a name refused in the dialog to report
        reportSaveResult(core::SaveAll::finish(batch));
        return;
    }
    m_saver->submit(std::move(batch));
}

bool MainWindow::finishSaves()
{
    if (!m_saver->busy())
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const core::SaveAll::Result result = m_saver->waitAndFinish();
    QApplication::restoreOverrideCursor();
    reportSaveResult(result);
    return result.ok();
}

void MainWindow::reportSaveResult(const core::SaveAll::Result &result)
{
    if (!result.skipped && !result.ok())
        showMessage(QMessageBox::Critical, QStringLiteral("Speichern fehlgeschlagen"), messageText(result.message()));
    // A damaged book's file was kept beside it by its first save: said once, where it went.
    for (int slot = 0; m_lexicon && slot < m_lexicon->bookCount(); ++slot) {
        core::Book *book = m_lexicon->book(slot);
        if (book->keptDamagedCopy.empty())
            continue;
        const std::string note = core::keptDamagedCopyMessage(*book);
        book->keptDamagedCopy.clear();
        showMessage(QMessageBox::Information, QStringLiteral("Beschädigte Datei aufbewahrt"), messageText(note));
    }
}

void MainWindow::autosaveTimerTimer() { fileSaveAllInBackground(); }

void MainWindow::commitEntryBeingEdited()
{
    HelpPanel *panel = m_lexiconFrame->helpPanel();
    if (!m_lexiconFrame->currentBook() || panel->topicId() == 0 || !panel->isModified())
        return;
    m_lexiconFrame->helpPanel1TopicSave(panel, panel->topicId(), panel->caption(), panel->text());
}

// ---- View commands ---------------------------------------------------------------------------

void MainWindow::setFontSize(int step)
{
    m_fontSize = step;
    HelpPanel *panel = m_lexiconFrame->helpPanel();
    if (const std::optional<core::FontSizeStep> size = core::fontSizeStep(step)) {
        m_actions->fontItem(step)->setChecked(true);
        QFont text = panel->font();
        text.setPointSize(size->textPoints);
        panel->setFont(text);
        QFont title = panel->topicFont();
        title.setPointSize(size->titlePoints);
        panel->setTopicFont(title);
    } else {
        QActionGroup *group = m_actions->fontGroup();
        group->setExclusive(false);
        for (QAction *item : group->actions())
            item->setChecked(false);
        group->setExclusive(true);
    }
    panel->setTopicId(panel->topicId()); // drawn anew in the new sizes
}

void MainWindow::toolbarStandardExecute(bool checked)
{
    m_toolbarShown = checked;
    applyToolBarLook();
}

void MainWindow::toolbarLargeIconsExecute(bool checked)
{
    m_largeIcons = checked;
    applyToolBarLook();
}

void MainWindow::toolBarShowCaptionsExecute(bool checked)
{
    m_showCaptions = checked;
    applyToolBarLook();
}

void MainWindow::bookListExecute(bool checked)
{
    if (!checked && m_libraryPane->isVisible())
        m_libraryWidth = m_libraryPane->width();
    m_libraryPane->setVisible(checked);
}

void MainWindow::editSetupExecute()
{
    SetupValues values;
    values.look.largeIcons = m_largeIcons;
    values.look.showCaptions = m_showCaptions;
    values.look.captionsRight = m_captionsRight;
    values.autoSave = m_autoSaveOn;
    values.autoSaveMinutes = core::autoSaveMinutesOf(m_autoSaveTimer.interval());
    values.minimizeToTray = m_minimizeToTray;
    m_setupDialog->setValues(values);
    execDialog(*m_setupDialog);
}

void MainWindow::aboutExecute()
{
    AboutForm form(this);
    execDialog(form);
}

void MainWindow::execDialog(QDialog &dialog)
{
    if (m_execDialog)
        m_execDialog(dialog);
    else
        dialog.exec();
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized) || !m_minimizeToTray)
        return;
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent *>(event)->oldState();
    // Hidden once the minimize has finished; without a notification area it stays minimized.
    QTimer::singleShot(0, this, [this, before] {
        if (windowState() & Qt::WindowMinimized)
            m_tray->minimizeToTray(before);
    });
}

// ---- Messages --------------------------------------------------------------------------------

void MainWindow::showMessage(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    if (m_showMessage)
        m_showMessage(icon, caption, text);
}

bool MainWindow::askQuestion(const QString &caption, const QString &text)
{
    return m_askQuestion && m_askQuestion(caption, text);
}

} // namespace kiv::app
