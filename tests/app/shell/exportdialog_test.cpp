/*
 * Checks the export separator dialog: its captions and defaults, that the typed separator text
 * comes back as bytes of the book's single-byte code page, and that a character the code page
 * cannot hold keeps OK disabled until it is removed.
 */
#include "app/shell/exportdialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using kiv::app::ExportDialog;

TEST(ExportDialogTest, startsWithSemicolonAndReturnsTheSeparatorInTheBooksCodePage)
{
    ExportDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Exportieren");
    EXPECT_EQ(dialog.separatorText(), ";");
    EXPECT_EQ(dialog.cancelButton()->text(), "Abbruch");
    EXPECT_TRUE(dialog.okButton()->isDefault());
    bool labelled = false;
    // Any label may carry the caption, so every QLabel child is searched instead of one particular
    // label.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labelled = labelled || label->text() == "Trennzeichen";
    EXPECT_TRUE(labelled);

    // Any text: several characters, none, umlauts and the section sign as single bytes.
    dialog.setSeparatorText(QStringLiteral(" \u00A7\u00E4 "));
    EXPECT_EQ(dialog.separator(), " \xA7\xE4 ");
    dialog.setSeparatorText(QString());
    EXPECT_EQ(dialog.separator(), "");
    EXPECT_TRUE(dialog.okButton()->isEnabled());
}

TEST(ExportDialogTest, characterOutsideTheCodePageBlocksOk)
{
    ExportDialog dialog;
    dialog.show();
    dialog.separatorEdit()->end(false);
    dialog.separatorEdit()->insert(QStringLiteral("\u2192")); // as typed; QTest types ASCII only
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // Backspace removes the one inserted character, so the text is back to the default separator
    // and OK is enabled again.
    QTest::keyClick(dialog.separatorEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(dialog.okButton()->isEnabled());

    // Enter accepts through the default button.
    QTest::keyClick(dialog.separatorEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
