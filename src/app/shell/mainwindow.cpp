#include "mainwindow.h"

#include "booksymbol.h"
#include "qtcodec.h"

#include "core/shell/libraryfolder.h"
#include "core/shell/libraryload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kiv::app {

namespace {

enum Page { LoadingPage, BooksPage, EmptyPage };
enum Column { NameColumn, CategoryColumn, VersionColumn, EntriesColumn };

// Core messages end their lines with CR LF; a label wants plain line feeds.
QString messageText(const std::string &cp1252)
{
    QString text = toQString(cp1252);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

int liveEntryCount(const core::Book &book)
{
    int count = 0;
    for (const auto &entry : book.entries())
        count += entry->deleted ? 0 : 1;
    return count;
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<core::SettingsStore> store, QWidget *parent)
    : QMainWindow(parent), m_store(std::move(store))
{
    m_showMessage = [this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    formCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::formCreate()
{
    setWindowTitle(QStringLiteral("KiV !"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/kiv.svg")));
    buildUi();
    m_settings = core::readSettings(*m_store);

    // The timer keeps its own "enabled" apart from its period: a stored period of zero minutes
    // means enabled but never firing, and must be written back as it was.
    m_autoSaveTimer.setInterval(core::autoSaveIntervalMs(m_settings.autoSaveMinutes));
    connect(&m_autoSaveTimer, &QTimer::timeout, this, &MainWindow::fileSaveAll);
    if (m_settings.autoSave && m_autoSaveTimer.interval() > 0)
        m_autoSaveTimer.start();
}

void MainWindow::buildUi()
{
    QMenu *bookMenu = menuBar()->addMenu(QStringLiteral("&Buch"));
    QAction *quit = bookMenu->addAction(QStringLiteral("Kiv! &Beenden"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(16, 12, 16, 8);
    layout->setSpacing(8);

    auto *title = new QLabel(QStringLiteral("Bibliothek"), central);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    auto *rule = new QFrame(central);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);

    m_pages = new QStackedWidget(central);
    layout->addWidget(m_pages, 1);

    // Page shown while the books are read.
    auto *loading = new QWidget(m_pages);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    m_loadingLabel = new QLabel(QStringLiteral("Loading..."), loading);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(m_loadingLabel);
    m_progress = new QProgressBar(loading);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->setFixedWidth(360);
    loadingLayout->addWidget(m_progress, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(2);
    m_pages->insertWidget(LoadingPage, loading);

    m_bookList = new QTreeWidget(m_pages);
    m_bookList->setColumnCount(4);
    m_bookList->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Kategorie"), QStringLiteral("Version"),
                                 QStringLiteral("Einträge")});
    m_bookList->setRootIsDecorated(false);
    m_bookList->setUniformRowHeights(true);
    m_bookList->setAlternatingRowColors(true);
    m_bookList->setIconSize(QSize(32, 32));
    m_bookList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_bookList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bookList->headerItem()->setTextAlignment(VersionColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_bookList->headerItem()->setTextAlignment(EntriesColumn, Qt::AlignRight | Qt::AlignVCenter);
    QHeaderView *header = m_bookList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(CategoryColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(VersionColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(EntriesColumn, QHeaderView::Fixed);
    header->resizeSection(CategoryColumn, 240);
    header->resizeSection(VersionColumn, 90);
    header->resizeSection(EntriesColumn, 90);
    m_pages->insertWidget(BooksPage, m_bookList);

    auto *empty = new QWidget(m_pages);
    auto *emptyLayout = new QVBoxLayout(empty);
    auto *hint = new QLabel(QStringLiteral("Ihre Bibliothek ist leer. Nutzen Sie den Befehl \"Neues Buch\", "
                                           "um Ihr erstes Buch zu erstellen"),
                            empty);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setMaximumWidth(420);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(hint, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(2);
    m_pages->insertWidget(EmptyPage, empty);

    m_pages->setCurrentIndex(LoadingPage);
    setCentralWidget(central);

    m_statusLabel = new QLabel(QStringLiteral("Bibliothek wird geladen ..."), this);
    m_statusLabel->setContentsMargins(10, 2, 10, 2);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setContentsMargins(10, 2, 10, 2);
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addWidget(m_statusLabel, 1);
    statusBar()->addPermanentWidget(m_folderLabel);
    resize(900, 600);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Loading waits until the window has been painted once, so the user sees it start.
    QTimer::singleShot(0, this, &MainWindow::wmUser);
}

void MainWindow::wmUser()
{
    repaint();
    if (m_lexicon)
        return;
    m_lexicon = std::make_unique<core::Lexicon>();

    const std::string folder = core::libraryFolder();
    m_libraryFolder = QFile::decodeName(QByteArray::fromStdString(folder));
    m_folderLabel->setText(QStringLiteral("Ordner: %1").arg(QDir::toNativeSeparators(m_libraryFolder)));

    core::LibraryLoadCallbacks callbacks;
    callbacks.progress = [this](int done, int total) {
        m_progress->setRange(0, total > 0 ? total : 1);
        m_progress->setValue(total > 0 ? done : 1);
        m_progress->repaint();
    };
    callbacks.problem = [this](const core::BookProblem &problem) {
        showMessage(problem.damaged ? QMessageBox::Warning : QMessageBox::Critical, messageText(problem.caption),
                    messageText(problem.text));
    };
    core::loadLibrary(*m_lexicon, folder, callbacks);

    rebuildLibraryPane();
    m_loaded = true;
    emit libraryLoaded();
}

void MainWindow::rebuildLibraryPane()
{
    m_bookList->clear();
    int shown = 0;
    for (int slot = 0; slot < m_lexicon->bookCount(); ++slot) {
        const core::Book &book = *m_lexicon->book(slot);
        if (book.removed)
            continue;
        auto *item = new QTreeWidgetItem(m_bookList);
        item->setIcon(NameColumn, bookIcon(book));
        item->setText(NameColumn, toQString(book.name));
        item->setText(CategoryColumn, toQString(book.category));
        item->setText(VersionColumn, toQString(book.versionText()));
        item->setText(EntriesColumn, QString::number(liveEntryCount(book)));
        item->setTextAlignment(VersionColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(EntriesColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(NameColumn, Qt::UserRole, slot);
        const QString file = QFile::decodeName(QByteArray::fromStdString(book.fileName));
        item->setToolTip(NameColumn, book.damaged ? QStringLiteral("%1 (Datei defekt.)").arg(file) : file);
        ++shown;
    }
    if (shown == 0) {
        m_pages->setCurrentIndex(EmptyPage);
        m_statusLabel->setText(QStringLiteral("Keine Bücher gefunden."));
        return;
    }
    m_pages->setCurrentIndex(BooksPage);
    m_statusLabel->setText(shown == 1 ? QStringLiteral("1 Buch in der Bibliothek.")
                                      : QStringLiteral("%1 Bücher in der Bibliothek.").arg(shown));
}

void MainWindow::fileSaveAll()
{
    if (!m_lexicon)
        return;
    if (const core::Status status = m_lexicon->saveAll(); !status)
        showMessage(QMessageBox::Critical, QStringLiteral("Speichern fehlgeschlagen"), messageText(status.message()));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    formClose();
    event->accept();
}

void MainWindow::formClose()
{
    fileSaveAll();

    core::Settings values = m_settings;
    values.showLibrary = true; // the library list cannot be closed yet
    values.autoSaveMinutes = core::autoSaveMinutesOf(m_autoSaveTimer.interval());
    // No category group is open and no book has been shown: leave the stored names alone.
    values.lastSection.reset();
    values.lastBook.reset();
    core::writeSettings(*m_store, values);
    m_store->flush();
}

void MainWindow::showMessage(QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    if (m_showMessage)
        m_showMessage(icon, caption, text);
}

} // namespace kiv::app
