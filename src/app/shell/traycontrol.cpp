/*
 * Lets the main window hide behind a notification-area icon. minimizeToTray records the state to
 * return to, shows the icon and hides the window. restore, reached from the bold default menu item
 * or a double-click on the icon, reverses this. The m_inTray flag guards both directions, so
 * repeated calls do nothing.
 */
#include "traycontrol.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace kiv::app {

TrayControl::TrayControl(QWidget *window, QAction *newEntry, QAction *quit) : QObject(window), m_window(window)
{
    m_menu = new QMenu(window);
    m_restore = m_menu->addAction(QStringLiteral("Wiederherstellen"));
    QFont bold = m_restore->font();
    bold.setBold(true);
    m_restore->setFont(bold); // the default item
    m_menu->setDefaultAction(m_restore);
    m_menu->addAction(newEntry);
    m_menu->addAction(quit);
    connect(m_restore, &QAction::triggered, this, &TrayControl::restore);

    m_icon = new QSystemTrayIcon(window->windowIcon(), this);
    m_icon->setToolTip(QStringLiteral("Kiv!"));
    m_icon->setContextMenu(m_menu); // a right-click shows the menu
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            restore();
    });
}

TrayControl::~TrayControl() { m_icon->hide(); }

bool TrayControl::available() const
{
    return m_available ? m_available() : QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayControl::minimizeToTray(Qt::WindowStates restoreState)
{
    if (m_inTray || !available())
        return false;
    // The minimized flag is dropped, so restoring brings back, say, a maximized window rather than
    // a minimized one.
    m_restoreState = restoreState & ~Qt::WindowMinimized;
    // Takes the window's current icon, not the one copied at construction.
    m_icon->setIcon(m_window->windowIcon());
    m_icon->show();
    m_inTray = true;
    m_window->hide();
    return true;
}

void TrayControl::restore()
{
    if (!m_inTray)
        return;
    m_inTray = false;
    m_window->setWindowState(m_restoreState);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_icon->hide();
}

void TrayControl::removeIcon()
{
    m_icon->hide();
    m_inTray = false;
}

} // namespace kiv::app
