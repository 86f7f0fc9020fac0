#include "idlework.h"

#include "backlinksdock.h"
#include "qtcodec.h"
#include "shellparts.h"
#include "statuspanels.h"

#include "app/bookview/lexiconframe.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>

namespace kiv::app {

namespace {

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

IdleWork::IdleWork(ShellParts &parts, StatusPanels &status, BacklinksDock &backlinks)
    : m_parts(parts), m_status(status), m_backlinks(backlinks)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    connect(&m_idleTimer, &QTimer::timeout, this, &IdleWork::tick);
    m_clockTimer.setSingleShot(true);
    connect(&m_clockTimer, &QTimer::timeout, this, &IdleWork::schedule);
}

void IdleWork::start()
{
    // The clipboard is asked when it changes, not at every idle moment.
    QClipboard *clipboard = QApplication::clipboard();
    const auto clipboardChanged = [this, clipboard] {
        const QMimeData *data = clipboard->mimeData();
        m_clipboardHasText = data && data->hasText();
        schedule();
    };
    connect(clipboard, &QClipboard::dataChanged, this, clipboardChanged);
    clipboardChanged();
    connect(qApp, &QApplication::focusChanged, this, &IdleWork::schedule);
    qApp->installEventFilter(this);
}

void IdleWork::stop()
{
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
    m_idleTimer.stop();
    m_clockTimer.stop();
}

bool IdleWork::eventFilter(QObject *watched, QEvent *event)
{
    if (wakesIdle(event->type()) && watched->isWidgetType()) {
        schedule();
        if (event->type() == QEvent::KeyRelease && m_parts.window == static_cast<QWidget *>(watched)->window())
            refreshInsertIndicator();
    }
    return QObject::eventFilter(watched, event);
}

void IdleWork::schedule()
{
    if (!m_idleTimer.isActive())
        m_idleTimer.start();
}

void IdleWork::tick()
{
    m_parts.updateActions();
    if (!m_installed || !m_parts.loaded || m_parts.loading)
        return;
    if (!idleHandler())
        m_idleTimer.start(); // more work: come back as soon as the queue is empty again
    else
        scheduleClock();
}

bool IdleWork::idleHandler()
{
    if (!m_parts.lexicon)
        return true;
    core::Lexicon &lexicon = *m_parts.lexicon;
    core::IdleIndexer::Result result = m_indexer.idle(lexicon, !m_parts.lexiconFrame->statusText().empty());
    // The links index follows the term tables, one slice per call as well.
    if (result.done && m_backlinks.step(lexicon))
        result.done = false;
    m_status.panel(0)->setText(toQString(result.indexingStatus));
    if (result.showClock)
        m_status.setText(3, toQString(core::currentClockText()), Qt::AlignRight | Qt::AlignVCenter);
    return result.done;
}

void IdleWork::scheduleClock()
{
    // Wakes up just after the next full minute, so the clock never shows a stale time.
    const QDateTime now = QDateTime::currentDateTime();
    const int second = now.time().second();
    const int ms = now.time().msec();
    m_clockTimer.start((60 - second) * 1000 - ms + 50);
}

void IdleWork::refreshInsertIndicator()
{
    m_status.showInsertMode(m_parts.lexiconFrame->helpPanel()->insertMode());
}

} // namespace kiv::app
