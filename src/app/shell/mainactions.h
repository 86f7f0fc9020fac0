#pragma once

#include "core/shell/actionenabling.h"
#include "core/shell/actiontable.h"

#include <QIcon>
#include <QObject>

#include <array>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace kiv::app {

// Every command of the main window as a QAction, with the menus, pop-ups and the tool bar made
// from the core's tables. It decides nothing: the window connects the actions and hands the
// evaluated enabling rules to apply().
class MainActions : public QObject {
    Q_OBJECT

public:
    // The actions become the window's own, so their shortcuts work wherever the focus is.
    explicit MainActions(QWidget *window);

    QAction *action(core::ActionId id) const { return m_actions[core::actionIndex(id)]; }
    // The picture of an action in the icon set, null for none.
    static QIcon actionIcon(core::ActionId id);

    void buildMenuBar(QMenuBar *bar);
    QToolBar *buildToolBar(QWidget *parent);

    QMenu *bookMenu() const { return m_bookMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    QMenu *toolBarsMenu() const { return m_toolBarsMenu; }
    QMenu *fontMenu() const { return m_fontMenu; }
    QMenu *bookButtonMenu() const { return m_bookButtonMenu; }
    QMenu *entryTreeMenu() const { return m_entryTreeMenu; }
    QMenu *categoryBarMenu() const { return m_categoryBarMenu; }
    // The drop-downs of "Zurück" and "Vorwärts", filled each time they open.
    QMenu *backMenu() const { return m_backMenu; }
    QMenu *forwardMenu() const { return m_forwardMenu; }
    QToolButton *backButton() const { return m_backButton; }
    QToolButton *forwardButton() const { return m_forwardButton; }
    QToolBar *toolBar() const { return m_toolBar; }

    // The radio item of a font size step (1 to 5), or nullptr.
    QAction *fontItem(int step) const;
    QActionGroup *fontGroup() const { return m_fontGroup; }

    // Enabled states, ticks and visibility from one evaluation of the rules.
    void apply(const core::ActionStates &states);

    // Icon size and caption placement of the tool bar.
    void setToolBarLook(bool largeIcons, bool showCaptions, bool captionsRight);

private:
    QMenu *menuFrom(const QString &title, std::span<const core::MenuItem> items, QWidget *parent);

    QWidget *m_window;
    std::array<QAction *, core::kActionCount> m_actions{};
    std::array<QAction *, 5> m_fontItems{}; // by step - 1
    QActionGroup *m_fontGroup = nullptr;
    QMenu *m_bookMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_toolBarsMenu = nullptr;
    QMenu *m_fontMenu = nullptr;
    QMenu *m_bookButtonMenu = nullptr;
    QMenu *m_entryTreeMenu = nullptr;
    QMenu *m_categoryBarMenu = nullptr;
    QMenu *m_backMenu = nullptr;
    QMenu *m_forwardMenu = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
};

} // namespace kiv::app
