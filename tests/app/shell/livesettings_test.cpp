/*
 * Runs the setup dialog twice through the window's replaceable dialog runner, which records the
 * values each opening offers and emits the dialog's change signals. The checks then follow the
 * toolbar look, autosave and tray choices into three places: the running window, the values
 * offered at the next opening, and the settings the window would write.
 */
#include "shelltestutil.h"

#include "app/shell/mainactions.h"
#include "app/shell/setupdialog.h"

#include <QAction>

using namespace kiv;
using A = core::ActionId;

namespace {

using LiveSettingsTest = kiv::test::MainWindowFixture;

// "Einstellungen" changes the running window through signals, autosave lives with the saving:
// every change must reach the window at once, the next opening of the dialog, and what closing
// writes.
TEST_F(LiveSettingsTest, setupDialogChanges_reachTheRunningWindow_theNextOpening_andTheWrittenSettings)
{
    app::MainWindow &window = startWindow();
    std::vector<app::SetupValues> opened;
    // The runner takes the place of showing the dialog: the first opening changes the look, turns
    // autosave off with 25 minutes and sets the tray choice, and the second turns autosave back on
    // with 5 minutes. The written settings must therefore carry 5 minutes from the second opening.
    window.setDialogRunner([&opened](QDialog &dialog) {
        auto *setup = qobject_cast<app::SetupDialog *>(&dialog);
        ASSERT_NE(setup, nullptr);
        opened.push_back(setup->values());
        if (opened.size() == 1) {
            emit setup->toolBarLookChanged(core::ToolBarLook{.showCaptions = true, .captionsRight = true, .largeIcons = false});
            emit setup->autoSaveChanged(false, 25);
            emit setup->minimizeToTrayChanged(true);
        } else {
            emit setup->autoSaveChanged(true, 5);
        }
    });

    window.actions()->action(A::EditSetup)->trigger();
    EXPECT_FALSE(window.autoSaveRunning());
    EXPECT_FALSE(window.autoSaveTimer().isActive());
    EXPECT_EQ(window.autoSaveTimer().interval(), core::autoSaveIntervalMs(25));
    // The toolbar ticks are refreshed by this update call, so it runs before the large-icons item
    // is read.
    window.actionList1Update();
    EXPECT_FALSE(window.actions()->action(A::ToolbarLargeIcons)->isChecked());

    window.actions()->action(A::EditSetup)->trigger();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].look.largeIcons) << "the defaults of a first run";
    EXPECT_FALSE(opened[0].minimizeToTray);
    const app::SetupValues &again = opened[1];
    EXPECT_FALSE(again.look.largeIcons);
    EXPECT_TRUE(again.look.showCaptions);
    EXPECT_TRUE(again.look.captionsRight);
    EXPECT_FALSE(again.autoSave);
    EXPECT_EQ(again.autoSaveMinutes, 25);
    EXPECT_TRUE(again.minimizeToTray);
    EXPECT_TRUE(window.autoSaveRunning());
    EXPECT_TRUE(window.autoSaveTimer().isActive());

    const core::Settings written = window.currentSettings();
    EXPECT_FALSE(written.showLargeIcons);
    EXPECT_TRUE(written.showCaptions);
    EXPECT_TRUE(written.showCaptionsRight);
    EXPECT_TRUE(written.autoSave);
    EXPECT_EQ(written.autoSaveMinutes, 5);
    EXPECT_TRUE(written.minimizeToTray);
}

} // namespace
