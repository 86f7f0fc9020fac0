#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace kiv::app {

// Minimizing the main window into the notification area: the icon with the tooltip "Kiv!", a
// double-click or "Wiederherstellen" brings the window back, the menu also offers "Neuer
// Eintrag" (made in the hidden window) and "Beenden".
class TrayControl : public QObject {
    Q_OBJECT

public:
    TrayControl(QWidget *window, QAction *newEntry, QAction *quit);
    ~TrayControl() override;

    // Whether the desktop has a notification area. Tests put their own answer here.
    void setAvailabilityCheck(std::function<bool()> check) { m_available = std::move(check); }
    bool available() const;

    // Hides the window behind the tray icon, to come back in `restoreState`. Returns false and
    // changes nothing without a notification area: the window then stays minimized normally,
    // with its task bar entry as the way back.
    bool minimizeToTray(Qt::WindowStates restoreState);
    bool inTray() const { return m_inTray; }
    // Shows the window as it was before it was minimized and removes the icon.
    void restore();
    // Takes the icon away, for "Beenden" while the window sits in the tray.
    void removeIcon();

    QMenu *menu() const { return m_menu; }
    QAction *restoreItem() const { return m_restore; }
    QSystemTrayIcon *icon() const { return m_icon; }

private:
    QWidget *m_window;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_restore = nullptr;
    std::function<bool()> m_available;
    bool m_inTray = false;
    Qt::WindowStates m_restoreState = Qt::WindowNoState;
};

} // namespace kiv::app
