/*
 * Creates one QAction per entry of core::actionTable, stored by core::actionIndex, and assembles
 * the menu bar, the pop-up menus and the standard tool bar from core's menu tables by reusing
 * those actions. A menu item with a caption of its own becomes a proxy action that mirrors the
 * real one and forwards its trigger. The constructor must run before buildMenuBar and
 * buildToolBar, since both look actions up by id, and setToolBarLook does nothing until
 * buildToolBar has made the tool bar. apply() later writes evaluated enabled, checked and visible
 * states into the actions, and the menus and buttons show them.
 */
#include "mainactions.h"

#include "qtcodec.h"

#include "core/shell/fontsizes.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace kiv::app {

namespace {

using A = core::ActionId;

// The file of each picture number of the toolbar icon sets.
constexpr const char *kPictureFiles[] = {
    "new-book", "update", "search", "add-book", "new-entry", "delete-entry",
    "back",     "forward", "save-all", "properties", "quit",
};

// Menu pictures for the commands that have no toolbar picture. Ticked items have none, as the
// picture would stand where the tick goes.
const char *extraPicture(A id)
{
    // Only these ids get a picture here; any other id without a tool bar picture falls to nullptr
    // and so to an empty icon.
    switch (id) {
    case A::FileDelete: return "delete-book";
    case A::FileImport: return "import";
    case A::FilePublish: return "publish";
    case A::FileExportHelp: return "export";
    case A::FileExportHtml: return "export";
    case A::EditNewSubEntry: return "new-subentry";
    case A::EditCut: return "cut";
    case A::EditCopy: return "copy";
    case A::EditPaste: return "paste";
    case A::EditSetup: return "settings";
    case A::About: return "info";
    default: return nullptr;
    }
}

// Minimum button width, set by setToolBarLook only in the text-under-icon style and reset to 0 in
// the others.
constexpr int kToolButtonWidth = 80;

} // namespace

QIcon MainActions::actionIcon(core::ActionId id)
{
    const core::ActionInfo &info = core::actionInfo(id);
    // An icon index inside kPictureFiles picks a tool bar picture; a negative or too large one
    // falls back to extraPicture. With 11 files, index 6 gives "back", while -1 or 11 goes to the
    // fallback.
    const char *file = info.icon >= 0 && info.icon < static_cast<int>(std::size(kPictureFiles)) ? kPictureFiles[info.icon]
                                                                                               : extraPicture(id);
    // The name becomes a resource path such as ":/icons/back.svg"; with no name the icon is null.
    return file ? QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file))) : QIcon();
}

MainActions::MainActions(QWidget *window) : QObject(window), m_window(window)
{
    for (const core::ActionInfo &info : core::actionTable()) {
        auto *a = new QAction(toQString(info.caption), window);
        // Tool buttons and proxy menu items derive their names from this one, adding "Button" or
        // "Item".
        a->setObjectName(QString::fromLatin1(info.name));
        // The hint is the tooltip only: a status tip would cover the four status panels.
        if (*info.hint)
            a->setToolTip(toQString(info.hint));
        if (*info.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(info.shortcut)));
        a->setIcon(actionIcon(info.id));
        a->setIconVisibleInMenu(true);
        a->setCheckable(info.checkable);
        // Only the starting value; apply() sets visibility again from the rules.
        a->setVisible(info.visible);
        window->addAction(a);
        // The slot is picked by core::actionIndex, the same lookup action() uses; slots start as
        // nullptr.
        m_actions[core::actionIndex(info.id)] = a;
    }

    // Parented to this object; the font items are not added to the window, unlike the table's
    // actions.
    m_fontGroup = new QActionGroup(this);
    m_fontGroup->setExclusive(true);
    for (const core::FontSizeStep &step : core::fontSizeMenu()) {
        auto *item = new QAction(toQString(step.caption), this);
        item->setCheckable(true);
        // The step rides in the item's data, which the window's group handler turns back into
        // setFontSize(step).
        item->setData(step.step);
        m_fontGroup->addAction(item);
        // Stored at step - 1, the same layout fontItem reads.
        m_fontItems[static_cast<std::size_t>(step.step - 1)] = item;
    }

    // Untitled pop-ups made of the same actions, so their enabled states follow apply() too.
    m_bookButtonMenu = menuFrom(QString(), core::bookButtonMenu(), window);
    m_entryTreeMenu = menuFrom(QString(), core::entryTreeMenu(), window);
    m_categoryBarMenu = menuFrom(QString(), core::categoryBarMenu(), window);
    m_backMenu = new QMenu(window);
    m_forwardMenu = new QMenu(window);
}

QAction *MainActions::fontItem(int step) const
{
    // Steps outside 1 to 5 give nullptr, e.g. 0 or 6.
    return step >= 1 && step <= 5 ? m_fontItems[static_cast<std::size_t>(step - 1)] : nullptr;
}

QMenu *MainActions::menuFrom(const QString &title, std::span<const core::MenuItem> items, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    for (const core::MenuItem &item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        // Separators are still added for such items.
        if (!item.shown)
            continue; // exists as an action, but no menu item ever shows it
        QAction *real = action(item.action);
        // Without its own caption the real action goes in directly and shares its text, tick and
        // enabled state.
        if (!item.caption) {
            menu->addAction(real);
        } else {
            // A menu caption of its own needs an item of its own, which follows the action.
            auto *proxy = new QAction(toQString(item.caption), menu);
            proxy->setObjectName(real->objectName() + QStringLiteral("Item"));
            // Copies icon, enabled state, visibility and shortcut but never the caption; run once
            // now and again on every change of the real action.
            const auto sync = [proxy, real] {
                proxy->setIcon(real->icon());
                proxy->setEnabled(real->isEnabled());
                proxy->setVisible(real->isVisible());
                proxy->setShortcut(real->shortcut());
            };
            sync();
            // Shown next to the item; active only inside the open menu, so it never competes
            // with the window's own shortcut.
            proxy->setShortcutContext(Qt::WidgetShortcut);
            proxy->setIconVisibleInMenu(true);
            connect(real, &QAction::changed, proxy, sync);
            // Triggering the proxy triggers the real action, so the handlers connected to that
            // action run.
            connect(proxy, &QAction::triggered, real, &QAction::trigger);
            menu->addAction(proxy);
        }
    }
    return menu;
}

void MainActions::buildMenuBar(QMenuBar *bar)
{
    m_bookMenu = menuFrom(QStringLiteral("&Buch"), core::bookMainMenu(), bar);
    m_editMenu = menuFrom(QStringLiteral("B&earbeiten"), core::editMainMenu(), bar);

    m_viewMenu = new QMenu(QStringLiteral("&Ansicht"), bar);
    m_toolBarsMenu = m_viewMenu->addMenu(QStringLiteral("Symbolleisten"));
    m_toolBarsMenu->addAction(action(A::ToolbarStandard));
    m_toolBarsMenu->addSeparator()->setVisible(false);
    m_toolBarsMenu->addAction(action(A::ToolbarLargeIcons));
    m_toolBarsMenu->addAction(action(A::ToolBarShowCaptions));
    m_fontMenu = m_viewMenu->addMenu(QIcon(QStringLiteral(":/icons/font-size.svg")), QStringLiteral("Schriftgrad"));
    // The same item objects as in the group, so a tick set through the group shows in this menu.
    for (const core::FontSizeStep &step : core::fontSizeMenu())
        m_fontMenu->addAction(fontItem(step.step));
    m_viewMenu->addAction(action(A::BookList));

    m_helpMenu = new QMenu(QStringLiteral("&?"), bar);
    m_helpMenu->addAction(action(A::About));

    // Added in this order, which is the left-to-right order of the menu bar.
    for (QMenu *menu : {m_bookMenu, m_editMenu, m_viewMenu, m_helpMenu})
        bar->addMenu(menu);
}

QToolBar *MainActions::buildToolBar(QWidget *parent)
{
    m_toolBar = new QToolBar(QStringLiteral("Standard"), parent);
    m_toolBar->setObjectName(QStringLiteral("StandardToolBar"));
    // Fixed in place: its parent is the control bar passed in, not a tool bar area of the main
    // window.
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    for (const core::MenuItem &item : core::standardToolBar()) {
        if (item.separator) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction *a = action(item.action);
        m_toolBar->addAction(a);
        // widgetForAction gives the button made for the action; when it is not a QToolButton the
        // item is skipped.
        auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a));
        if (!button)
            continue;
        button->setObjectName(a->objectName() + QStringLiteral("Button"));
        // Back and forward get a drop-down part beside the button, while a click on the main part
        // still triggers the action.
        if (item.action == A::BrowseBack || item.action == A::BrowseForward) {
            const bool back = item.action == A::BrowseBack;
            button->setMenu(back ? m_backMenu : m_forwardMenu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            (back ? m_backButton : m_forwardButton) = button;
        }
    }
    return m_toolBar;
}

void MainActions::setToolBarLook(bool largeIcons, bool showCaptions, bool captionsRight)
{
    if (!m_toolBar)
        return;
    // Pictures of 24 or 16 pixels square.
    const int size = largeIcons ? 24 : 16;
    m_toolBar->setIconSize(QSize(size, size));
    // With showCaptions false the placement flag is ignored and only pictures show.
    const Qt::ToolButtonStyle style = !showCaptions ? Qt::ToolButtonIconOnly
                                      : captionsRight ? Qt::ToolButtonTextBesideIcon
                                                      : Qt::ToolButtonTextUnderIcon;
    m_toolBar->setToolButtonStyle(style);
    // Captions below the pictures get buttons of one width, as wide as a caption needs at most.
    for (QAction *a : m_toolBar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a)))
            button->setMinimumWidth(style == Qt::ToolButtonTextUnderIcon ? kToolButtonWidth : 0);
    }
}

void MainActions::apply(const core::ActionStates &states)
{
    for (const core::ActionInfo &info : core::actionTable()) {
        const core::ActionFlags &flags = states[info.id];
        QAction *a = action(info.id);
        // Each property is written only when it differs, so an unchanged state sends no
        // QAction::changed and does not re-sync every proxy menu item connected in menuFrom.
        if (a->isEnabled() != flags.enabled)
            a->setEnabled(flags.enabled);
        // Ticks are applied only to checkable actions; for the rest the flag is ignored.
        if (info.checkable && a->isChecked() != flags.checked)
            a->setChecked(flags.checked);
        if (a->isVisible() != flags.visible)
            a->setVisible(flags.visible);
    }
}

} // namespace kiv::app
