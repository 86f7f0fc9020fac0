#pragma once

#include "core/shell/idleindexer.h"

#include <QObject>
#include <QTimer>

namespace kiv::app {

class BacklinksDock;
class StatusPanels;
struct ShellParts;

// What the window does while the event loop is idle: the enabling rules evaluated anew after
// input, focus changes and clipboard changes; the term tables and the links index made a slice
// at a time; and the clock in the status bar, woken each minute. A zero-delay timer stands for
// the event loop's idle call.
class IdleWork : public QObject {
    Q_OBJECT

public:
    IdleWork(ShellParts &parts, StatusPanels &status, BacklinksDock &backlinks);

    // Starts watching the whole program's input and the clipboard.
    void start();
    // Stops watching and every timer, while the window goes.
    void stop();
    // From now on the idle calls index, once the library has been loaded.
    void install() { m_installed = true; }

    void schedule();
    // One call of the idle handler; true when no work is left.
    bool idleHandler();
    // Whether the idle handler asks to be called again (indexing under way).
    bool pending() const { return m_idleTimer.isActive(); }
    bool clipboardHasText() const { return m_clipboardHasText; }
    void refreshInsertIndicator();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tick();
    void scheduleClock();

    ShellParts &m_parts;
    StatusPanels &m_status;
    BacklinksDock &m_backlinks;
    core::IdleIndexer m_indexer;
    QTimer m_idleTimer;
    QTimer m_clockTimer;
    bool m_installed = false;
    bool m_clipboardHasText = false;
};

} // namespace kiv::app
