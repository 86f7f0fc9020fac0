/*
 * Builds the main actions into a bare QMainWindow's menu bar and toolbar and checks them as a user
 * sees them. The tests cover the menu captions and item order, a menu item that follows its
 * action, the toolbar buttons with their history drop-downs and look, and how evaluated rules set
 * the enabled, checked and visible flags.
 */
#include "app/shell/mainactions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kiv;
using A = core::ActionId;

namespace {

// The items of a menu as the user reads them; a separator reads "-", a hidden item is left out.
QStringList itemTexts(const QMenu &menu)
{
    QStringList texts;
    for (QAction *a : menu.actions()) {
        // Skipping hidden items lets a test watch items that the rules show or hide appear in
        // their place in a menu.
        if (!a->isVisible())
            continue;
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return texts;
}

class MainActionsTest : public testing::Test {
protected:
    // Menu bar and toolbar are built in the constructor, so every test starts with the full menus
    // and one toolbar in the window.
    MainActionsTest() : m_actions(new app::MainActions(&m_window))
    {
        m_actions->buildMenuBar(m_window.menuBar());
        m_window.addToolBar(m_actions->buildToolBar(&m_window));
    }

    // Declared before m_actions, so the window is constructed before its address is passed to
    // MainActions in the initializer list.
    QMainWindow m_window;
    app::MainActions *m_actions;
};

} // namespace

TEST_F(MainActionsTest, mainMenus_listTheirItemsInOrder_withTheMenuCaptions)
{
    QStringList menus;
    for (QAction *a : m_window.menuBar()->actions())
        menus << a->text();
    // The ampersands mark the mnemonic letters and are part of each compared caption.
    EXPECT_EQ(menus, (QStringList{"&Buch", "B&earbeiten", "&Ansicht", "&?"}));
    EXPECT_EQ(itemTexts(*m_actions->bookMenu()),
              (QStringList{"Neu...", "Buch hinzufügen", "Entfernen...", "Alles Speichern", "Speichern unter...",
                           "Hilfe-Quelltext exportieren...", "Als HTML-Website exportieren...", "Drucken...",
                           "Als PDF speichern...", "Import-Assistent...", "-",
                           "Aktualisieren",
                           "Publizieren", "-", "Eigenschaften ...", "-", "Kiv! Beenden"}));
    EXPECT_EQ(itemTexts(*m_actions->editMenu()),
              (QStringList{"Neuer Eintrag", "Eintrag löschen", "Rückgängig", "-", "Ausschneiden", "Kopieren", "Einfügen", "-",
                           "Suchen", "-", "Einstellungen..."}));
    EXPECT_EQ(itemTexts(*m_actions->viewMenu()), (QStringList{"Symbolleisten", "Schriftgrad", "Bibliothek"}));
    EXPECT_EQ(itemTexts(*m_actions->toolBarsMenu()), (QStringList{"Standard", "Große Symbole", "Beschriftung"}));
    EXPECT_EQ(itemTexts(*m_actions->fontMenu()),
              (QStringList{"Sehr groß", "Größer", "Mittel", "Kleiner", "Sehr klein"}));
    EXPECT_EQ(itemTexts(*m_actions->helpMenu()), (QStringList{"Über..."}));
    EXPECT_EQ(itemTexts(*m_actions->bookButtonMenu()), (QStringList{"Eigenschaften ...", "Publizieren", "Buch löschen"}));
    EXPECT_EQ(itemTexts(*m_actions->entryTreeMenu()), (QStringList{"Neuer Eintrag", "Eintrag löschen"}));
    EXPECT_EQ(itemTexts(*m_actions->categoryBarMenu()), (QStringList{"Neues Buch"}));
}

TEST_F(MainActionsTest, menuItemWithItsOwnCaption_runsAndFollowsItsAction)
{
    // The raw index also counts hidden items, so it lands on the save-all item only while none of
    // the first three items is hidden.
    QAction *item = m_actions->bookMenu()->actions()[3]; // "Alles Speichern"
    QAction *saveAll = m_actions->action(A::FileSaveAll);
    int runs = 0;
    // Runs are counted on the action, so triggering the menu item must reach it; the checks that
    // follow show the item also carries the Ctrl+S shortcut and follows the action's enabled
    // state.
    QObject::connect(saveAll, &QAction::triggered, [&] { ++runs; });
    item->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(saveAll->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    saveAll->setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(MainActionsTest, toolBar_hasTheStandardButtons_withHistoryDropDowns_andFollowsItsLook)
{
    QStringList texts;
    for (QAction *a : m_actions->toolBar()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, (QStringList{"Neues Buch", "Aktualisieren", "-", "Neuer Eintrag", "Eintrag löschen", "-",
                                  "Zurück", "Vorwärts", "Suchen"}));
    for (QAction *a : m_actions->toolBar()->actions()) {
        if (!a->isSeparator()) {
            // Streaming the text names the button with the missing icon in the failure message.
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    }
    EXPECT_EQ(m_actions->action(A::BrowseBack)->toolTip(), QStringLiteral("Zurückblättern"));
    ASSERT_NE(m_actions->backButton(), nullptr);
    // The back and forward buttons hold the history menus; with MenuButtonPopup a click on the
    // button steps, and its arrow opens the list.
    EXPECT_EQ(m_actions->backButton()->menu(), m_actions->backMenu());
    EXPECT_EQ(m_actions->forwardButton()->menu(), m_actions->forwardMenu());
    EXPECT_EQ(m_actions->forwardButton()->popupMode(), QToolButton::MenuButtonPopup);

    struct Look {
        bool large, captions, right;
        int size;
        Qt::ToolButtonStyle style;
    };
    // Three looks, traced: large icons give 24 px with text under the icon, small icons with
    // captions on the right give 16 px beside the icon, and no captions give icon only, whatever
    // the right flag says.
    for (const Look &look : {Look{true, true, false, 24, Qt::ToolButtonTextUnderIcon},
                             Look{false, true, true, 16, Qt::ToolButtonTextBesideIcon},
                             Look{false, false, true, 16, Qt::ToolButtonIconOnly}}) {
        m_actions->setToolBarLook(look.large, look.captions, look.right);
        EXPECT_EQ(m_actions->toolBar()->iconSize(), QSize(look.size, look.size));
        EXPECT_EQ(m_actions->toolBar()->toolButtonStyle(), look.style);
    }
}

TEST_F(MainActionsTest, apply_setsEnabledTicksAndVisibility_fromTheEvaluatedRules)
{
    core::ActionState state;
    state.libraryExists = true;
    state.libraryBookCount = 1;
    state.bookViewVisible = true;
    state.hasCurrentBook = true;
    state.canExport = true;
    state.libraryPaneVisible = true;
    // evaluateActions turns the state into rules and apply writes them to the QActions. With one
    // book shown and export allowed, both exports are enabled and the library item is ticked,
    // while a new entry stays disabled in this state.
    m_actions->apply(core::evaluateActions(state));
    EXPECT_TRUE(m_actions->action(A::FileExport)->isEnabled());
    EXPECT_TRUE(m_actions->action(A::FileExportHelp)->isEnabled());
    EXPECT_TRUE(m_actions->action(A::FileExportHelp)->isVisible());
    EXPECT_TRUE(m_actions->action(A::BookList)->isChecked());
    EXPECT_FALSE(m_actions->action(A::EditNewEntry)->isEnabled());

    state.canExport = false;
    state.libraryPaneVisible = false;
    m_actions->apply(core::evaluateActions(state));
    EXPECT_FALSE(m_actions->action(A::FileExportHelp)->isEnabled());
    EXPECT_FALSE(m_actions->action(A::BookList)->isChecked());

    // A structured book brings "Neuer Untereintrag" into both menus that offer it.
    state.structured = true;
    // With canChange also set, the sub-entry action is enabled and made visible, so itemTexts now
    // lists it between the new and delete items.
    state.canChange = true;
    m_actions->apply(core::evaluateActions(state));
    EXPECT_TRUE(m_actions->action(A::EditNewSubEntry)->isEnabled());
    EXPECT_EQ(itemTexts(*m_actions->entryTreeMenu()),
              (QStringList{"Neuer Eintrag", "Neuer Untereintrag", "Eintrag löschen"}));
    EXPECT_TRUE(itemTexts(*m_actions->editMenu()).contains(QStringLiteral("Neuer Untereintrag")));
}
