#include "backlinksdock.h"

#include "booknavigator.h"
#include "booksymbol.h"
#include "mainactions.h"
#include "shellparts.h"

#include "app/backlinks/backlinkspanel.h"
#include "app/bookview/lexiconframe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QStandardPaths>

namespace kiv::app {

BacklinksDock::BacklinksDock(ShellParts &parts, BookNavigator &navigator) : m_parts(parts), m_navigator(navigator) {}

void BacklinksDock::build(bool visible)
{
    m_dock = new QDockWidget(QStringLiteral("Erw\u00E4hnt in"), m_parts.window);
    m_dock->setObjectName(QStringLiteral("BacklinksDock"));
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_panel = new BacklinksPanel([](std::int32_t symbol) { return bookSymbolIcon(symbol); }, m_dock);
    m_dock->setWidget(m_panel);
    m_parts.window->addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    m_dock->setVisible(visible);
    m_parts.actions->viewMenu()->addAction(m_dock->toggleViewAction());
    // A click shows the entry as a link does: with history.
    connect(m_panel, &BacklinksPanel::entryActivated, this,
            [this](core::EntryID id) { m_navigator.goToTopic(id, false); });
    // A saved text goes into the index at once; other changes make it anew in idle time.
    connect(m_parts.lexiconFrame, &LexiconFrame::entryTextSaved, this, [this](core::EntryID id) {
        if (m_parts.lexicon)
            m_index.textChanged(*m_parts.lexicon, id);
    });
    // Polled rather than told: the entry on display changes along many paths, and the check is
    // two comparisons when nothing changed.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &BacklinksDock::update);
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown) {
            m_timer.start();
            update();
            m_parts.scheduleIdle(); // the index may still have to be made
        } else {
            m_timer.stop();
        }
    });
}

bool BacklinksDock::step(core::Lexicon &lexicon)
{
    if (!m_storeChosen) {
        m_storeChosen = true;
        m_index.keepBetweenRuns(
            QFile::encodeName(backlinksStoreFile(QFile::decodeName(m_parts.libraryFolder.c_str()))).toStdString());
    }
    return m_index.step(lexicon);
}

QString backlinksStoreFile(const QString &libraryFolder)
{
    // Beside where the settings are named: organisation "Varn", application "Kiv".
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString cache = base.isEmpty() ? QString() : base + QStringLiteral("/Varn/Kiv");
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    // The folder's own name keeps the file recognisable; the hash keeps two folders apart.
    const QString canonical = QFileInfo(libraryFolder).canonicalFilePath();
    const QString key = canonical.isEmpty() ? libraryFolder : canonical;
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(cache).filePath(QStringLiteral("erwaehnt-in-") + QString::fromLatin1(hash) + QStringLiteral(".idx"));
}

bool BacklinksDock::isShown() const { return m_dock && !m_dock->isHidden(); }

void BacklinksDock::update()
{
    if (!m_parts.lexicon || !m_dock->isVisible())
        return;
    const core::EntryID shown = m_parts.bookViewShown() ? m_parts.lexiconFrame->helpPanel()->topicId() : 0;
    m_panel->showFor(*m_parts.lexicon, m_index, shown, m_index.generation());
}

} // namespace kiv::app
