/*
 * Checks the settings dialog from the window's side. Loading values with setValues only updates
 * the controls and emits nothing, while a click on a toolbar, tray or autosave control emits its
 * change signal at once. The fixture connects the dialog's three change signals to vectors in its
 * constructor, so each test reads back the whole sequence of emissions afterwards. Minutes typed
 * into the spin box are reported on each keystroke and bounded only when focus leaves the field;
 * the helpers simulate this with key clicks and a synthetic focus-out event.
 */
#include "app/shell/setupdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace kiv;

namespace {

// Records what the dialog tells the window.
class SetupDialogTest : public testing::Test {
protected:
    // The connections exist before any test calls setValues. The empty vectors in the first test
    // therefore prove that setValues emitted nothing, not that nothing was listening yet.
    SetupDialogTest()
    {
        QObject::connect(&m_dialog, &app::SetupDialog::toolBarLookChanged,
                         [this](const core::ToolBarLook &look) { m_looks.push_back(look); });
        QObject::connect(&m_dialog, &app::SetupDialog::autoSaveChanged,
                         [this](bool running, int minutes) { m_autoSave.emplace_back(running, minutes); });
        QObject::connect(&m_dialog, &app::SetupDialog::minimizeToTrayChanged,
                         [this](bool flag) { m_tray.push_back(flag); });
    }

    void typeMinutes(const QString &text)
    {
        QSpinBox *field = m_dialog.autoSaveMinutes();
        // Selecting first makes the typed text replace the shown value rather than be inserted
        // into it.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    void leaveMinutes()
    {
        // A synthetic focus-out stands for tabbing away from the field, which is when the dialog
        // bounds the typed minutes and reports them again.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(m_dialog.autoSaveMinutes(), &out);
    }

    app::SetupDialog m_dialog;
    std::vector<core::ToolBarLook> m_looks;
    std::vector<std::pair<bool, int>> m_autoSave;
    std::vector<bool> m_tray;
};

TEST_F(SetupDialogTest, showsTheRunningStateWithoutActingOnIt)
{
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Einstellungen"));
    app::SetupValues v;
    v.look = {false, true, false}; // captions off, beside, small icons
    v.autoSave = false;
    v.autoSaveMinutes = 25;
    v.minimizeToTray = true;
    m_dialog.setValues(v);

    EXPECT_TRUE(m_dialog.captionsNone()->isChecked()) << "captions off show as \"keine\", whatever their position";
    EXPECT_FALSE(m_dialog.largeIcons()->isChecked());
    EXPECT_FALSE(m_dialog.autoSave()->isChecked());
    EXPECT_EQ(m_dialog.autoSaveMinutes()->value(), 25);
    EXPECT_TRUE(m_dialog.minimizeToTray()->isChecked());
    EXPECT_TRUE(m_looks.empty());
    EXPECT_TRUE(m_autoSave.empty());
    EXPECT_TRUE(m_tray.empty());

    // The fields are showCaptions, captionsRight and largeIcons, as in the earlier example.
    // Captions on and below checks the below button. Switching only captionsRight then moves the
    // check to the beside button, still without any emission.
    v.look = {true, false, true};
    m_dialog.setValues(v);
    EXPECT_TRUE(m_dialog.captionsBelow()->isChecked());
    v.look.captionsRight = true;
    m_dialog.setValues(v);
    EXPECT_TRUE(m_dialog.captionsBeside()->isChecked());
    EXPECT_TRUE(m_looks.empty());
}

TEST_F(SetupDialogTest, toolbarControlsActAtOnce)
{
    // The aggregate order is look, autoSave, minutes, tray. The look {false, false, true} means
    // captions off, below and large icons.
    m_dialog.setValues({{false, false, true}, true, 10, false});

    m_dialog.captionsBeside()->click();
    ASSERT_EQ(m_looks.size(), 1u);
    EXPECT_TRUE(m_looks.back().showCaptions) << "\"neben den Symbolen\" switches captions on";
    EXPECT_TRUE(m_looks.back().captionsRight);

    m_dialog.captionsNone()->click();
    EXPECT_FALSE(m_looks.back().showCaptions);
    EXPECT_TRUE(m_looks.back().captionsRight) << "\"keine\" keeps the position";

    m_dialog.captionsBelow()->click();
    EXPECT_TRUE(m_looks.back().showCaptions);
    EXPECT_FALSE(m_looks.back().captionsRight);

    // Large icons started on, so this click clears them. It is the fourth look emission, one per
    // click.
    m_dialog.largeIcons()->click();
    EXPECT_FALSE(m_looks.back().largeIcons);
    EXPECT_EQ(m_looks.size(), 4u);

    m_dialog.minimizeToTray()->click();
    // Autosave started on, so the click turns it off. The signal still carries the unchanged 10
    // minutes.
    m_dialog.autoSave()->click();
    EXPECT_EQ(m_tray, std::vector<bool>{true});
    ASSERT_EQ(m_autoSave.size(), 1u);
    EXPECT_EQ(m_autoSave.back(), std::make_pair(false, 10));
    // values() reflects the last clicks: captions on, below and small icons.
    const core::ToolBarLook look = m_dialog.values().look;
    EXPECT_TRUE(look.showCaptions);
    EXPECT_FALSE(look.captionsRight);
    EXPECT_FALSE(look.largeIcons);
}

TEST_F(SetupDialogTest, minutesCountWhileTypedAndAreBoundedWhenTheFieldIsLeft)
{
    m_dialog.setValues({{}, true, 10, false});

    typeMinutes(QStringLiteral("0"));
    ASSERT_FALSE(m_autoSave.empty());
    EXPECT_EQ(m_autoSave.back(), std::make_pair(true, 0)) << "a period of 0 stops autosave while typed";
    // Leaving raises the typed 0 to the field's lower bound of 1 and reports the bounded value a
    // second time.
    leaveMinutes();
    EXPECT_EQ(m_dialog.autoSaveMinutes()->value(), 1);
    EXPECT_EQ(m_autoSave.back(), std::make_pair(true, 1));

    typeMinutes(QStringLiteral("45"));
    leaveMinutes();
    EXPECT_EQ(m_autoSave.back(), std::make_pair(true, 45));
    EXPECT_EQ(m_dialog.values().autoSaveMinutes, 45);

    // The field holds no more than 60.
    typeMinutes(QStringLiteral("99"));
    // This only requires a value of at most 60 and that the last report equals what the field
    // shows. How the second typed 9 is handled is left open.
    leaveMinutes();
    EXPECT_LE(m_dialog.autoSaveMinutes()->value(), 60);
    EXPECT_EQ(m_autoSave.back().second, m_dialog.autoSaveMinutes()->value());
}

TEST_F(SetupDialogTest, okCloses)
{
    // A click on OK must leave the dialog with the Accepted result.
    m_dialog.okButton()->click();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
}

} // namespace
