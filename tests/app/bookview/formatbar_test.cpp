/*
 * Tests the entry-editing toolbar of the lexicon frame: which of its actions are enabled in each
 * edit mode, how bold, italic, alignment and bullet change the selected entry's rich text, and how
 * the entry-kind, calendar and link actions reach the book. It also checks the link dialog's
 * texts, focus order and file chooser, and the toolbar's background gradient. The fixture drives
 * the frame through its public slots and the help panel's RichText, and reads results back from
 * the document, the book and the tree model. Every fixture test starts with entry 1 selected and
 * its text in edit mode, so the bar is already shown.
 */
#include "bookviewtestutil.h"

#include "app/bookview/formatbar.h"
#include "app/bookview/newlinkform.h"
#include "app/topic/helprichedit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace kiv;
using test::EntryFields;

// An editable book whose first entry mixes bold, italic and underlined runs and has a
// right-aligned second paragraph; the frame is on screen, editing that entry's text.
class Formatting : public ::testing::Test {
protected:
    // Ids follow the list order: "Format" is 1, "Zweiter" 2 and "Kopf" 3. The trailing true on
    // "Kopf" puts it ahead of the other two in the tree.
    Formatting()
        : m_book(test::addBook(m_lexicon, "B",
                               {{"Format", "<B>ab</B><I>cd</I><A HREF=\"http://x\">gh</A>ef<br><DIV ALIGN=RIGHT>rechts</DIV>"},
                                {"Zweiter", "x"},
                                {"Kopf", "", true}}))
    {
        m_frame.setLexicon(&m_lexicon);
        m_frame.resize(1000, 650);
        m_frame.show();
        m_frame.activateWindow();
        // The frame has to be the active window before the tests send key clicks to the editor and
        // move the focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_frame));
        // The book is set before the node is looked up, because findNode searches the tree of the
        // current book; text edit mode comes last, once the panel shows entry 1.
        m_frame.setBook(&m_book);
        m_frame.selectNode(m_frame.findNode(1));
        panel().setEditMode(app::EditMode::EditText);
    }

    app::HelpPanel &panel() { return *m_frame.helpPanel(); }
    app::FormatBar &bar() { return *m_frame.formatBar(); }
    core::RichText &doc() { return panel().richText(); }
    // The frame's selection-change handler runs after the document's selection is set, so the
    // bar's checked states are taken from the new selection.
    void select(int start, int length)
    {
        doc().setSelection(start, length);
        m_frame.helpPanel1SelectionChange();
    }
    // Reading a format moves the document selection onto that one character, replacing any earlier
    // selection, so tests call select again before they read the bar's checked states.
    core::CharStyle styleAt(int offset)
    {
        doc().setSelection(offset, 1);
        return doc().selectionFormat().format.style;
    }
    std::string text() { return doc().text(); }

    core::Lexicon m_lexicon;
    core::Book &m_book;
    app::LexiconFrame m_frame;
};

TEST_F(Formatting, barShowsWhileEditingAndEnablesFormattingOnlyForTheText)
{
    ASSERT_EQ(panel().editMode(), app::EditMode::EditText);
    EXPECT_TRUE(bar().isVisible());
    EXPECT_TRUE(bar().bold()->isEnabled());
    EXPECT_TRUE(bar().alignRight()->isEnabled());

    // In title mode only the character and paragraph actions go off; entry kind, calendar and link
    // stay usable, because they do not act on the text.
    panel().setEditMode(app::EditMode::EditTitle);
    EXPECT_TRUE(bar().isVisible());
    EXPECT_FALSE(bar().bold()->isEnabled());
    EXPECT_FALSE(bar().bullet()->isEnabled());
    EXPECT_TRUE(bar().entryType()->isEnabled());
    EXPECT_TRUE(bar().calendar()->isEnabled());
    EXPECT_TRUE(bar().insertLink()->isEnabled());

    panel().setEditMode(app::EditMode::NotEditing);
    EXPECT_FALSE(bar().isVisible());

    // A book that cannot be changed: the title opens read-only and no bar appears.
    core::Book &locked = test::addBook(m_lexicon, "L", {{"fest", "x"}});
    locked.mayChange = false;
    m_frame.setBook(&locked);
    m_frame.selectNode(m_frame.findNode(locked.idOfIndex(0)));
    // A book with mayChange off opens its entries read-only before any edit mode is requested.
    EXPECT_EQ(panel().browserMode(), app::BrowserMode::ReadOnly);
    panel().setEditMode(app::EditMode::EditTitle);
    EXPECT_FALSE(bar().isVisible());
}

TEST_F(Formatting, boldOnAMixedSelectionMakesItBoldAlone)
{
    // The six characters span three runs with different styles, so the bold button starts
    // unchecked.
    select(0, 6); // "ab" bold, "cd" italic, "gh" an underlined link
    EXPECT_FALSE(bar().bold()->isChecked());
    bar().bold()->trigger();
    // All six characters, the underlined link run "gh" among them, end up bold with both other
    // flags off.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(styleAt(i), (core::CharStyle{true, false, false})) << i;
    EXPECT_TRUE(panel().isModified());
    // Selected again, because styleAt left a one-character selection behind.
    select(0, 6);
    EXPECT_TRUE(bar().bold()->isChecked());

    bar().bold()->trigger(); // uniformly bold: bold goes off
    EXPECT_EQ(styleAt(3), core::CharStyle{});
    // Toggling the style leaves the characters themselves unchanged.
    EXPECT_EQ(text().substr(0, 8), "abcdghef");
}

TEST_F(Formatting, italicAddsToAMixedSelectionAndTakesFromAUniformOne)
{
    select(0, 4); // "ab" bold, "cd" italic
    // Italic adds to what is there: "ab" becomes bold and italic, and "cd" stays italic.
    bar().italic()->trigger();
    EXPECT_EQ(styleAt(1), (core::CharStyle{true, true, false}));
    EXPECT_TRUE(styleAt(3).italic);
    // "ab" is now uniformly italic, so the next trigger takes italic away and leaves bold.
    select(0, 2);
    EXPECT_TRUE(bar().italic()->isChecked());
    bar().italic()->trigger();
    EXPECT_EQ(styleAt(0), (core::CharStyle{true, false, false}));
}

// With nothing selected, the buttons and Strg+B / Strg+I switch the style of what is typed
// next; with a selection the keys act like the buttons. The entry keeps it all. Strg+U makes
// no underline the book could not keep.
TEST_F(Formatting, withoutASelection_buttonsAndKeysSwitchTheTypingStyle)
{
    // The shortcuts are advertised in the tooltips.
    EXPECT_TRUE(bar().bold()->toolTip().contains(QStringLiteral("Strg+B")));
    EXPECT_TRUE(bar().italic()->toolTip().contains(QStringLiteral("Strg+I")));
    app::HelpRichEdit *edit = panel().textEdit();
    // The editor needs the focus so that the QTest key clicks below reach it.
    edit->setFocus();
    select(8, 0); // after "ef"
    // With an empty selection the trigger only sets the typing style; the checked button shows it,
    // and the text stays as it was.
    bar().bold()->trigger();
    EXPECT_TRUE(bar().bold()->isChecked());
    EXPECT_EQ(text().substr(0, 8), "abcdghef"); // nothing changed yet
    QTest::keyClicks(edit, "x");
    QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(bar().italic()->isChecked());
    QTest::keyClicks(edit, "y");
    // Ctrl+U leaves the typing style as it was: "z" at offset 10 has the same flags as "y".
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    QTest::keyClicks(edit, "z");
    EXPECT_EQ(text().substr(0, 11), "abcdghefxyz");
    EXPECT_EQ(styleAt(8), (core::CharStyle{true, false, false}));
    EXPECT_EQ(styleAt(9), (core::CharStyle{true, true, false}));
    EXPECT_EQ(styleAt(10), (core::CharStyle{true, true, false}));

    select(13, 6); // "rechts"
    // With a selection, Ctrl+B formats the selected characters, just as the button would.
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(styleAt(15).bold);
    EXPECT_TRUE(bar().bold()->isChecked());

    // Selecting another entry hands the edited text back to the book. The stored markup nests the
    // bold run inside the italic one and keeps the right-aligned DIV around the bolded paragraph.
    m_frame.selectNode(m_frame.findNode(m_book.idOfIndex(1)));
    const std::string stored = m_book.entryById(m_book.idOfIndex(0))->text;
    // Only this stretch of the stored markup is checked, so the test uses find rather than
    // comparing the whole text.
    EXPECT_NE(stored.find("ef<B>x</B><I><B>yz</B></I><br><DIV ALIGN=RIGHT><B>rechts</B></DIV>"), std::string::npos)
        << stored;
}

TEST_F(Formatting, alignmentButtonsAreOneGroupAndFollowTheCaret)
{
    // Offset 1 lies in the first, left-aligned paragraph.
    select(1, 0);
    EXPECT_TRUE(bar().alignLeft()->isChecked());
    // The alignment actions behave as one exclusive group: triggering one unchecks the others,
    // sets the paragraph's alignment and marks the panel modified.
    bar().alignCenter()->trigger();
    EXPECT_TRUE(bar().alignCenter()->isChecked());
    EXPECT_FALSE(bar().alignLeft()->isChecked());
    EXPECT_EQ(panel().paragraph().alignment, core::Alignment::Center);
    EXPECT_TRUE(panel().isModified());

    // Two characters into "rechts" the caret is inside the DIV ALIGN=RIGHT paragraph, so the
    // checked button follows to right alignment.
    select(static_cast<int>(text().find("rechts")) + 2, 0);
    EXPECT_TRUE(bar().alignRight()->isChecked());
    EXPECT_FALSE(bar().alignCenter()->isChecked());
}

TEST_F(Formatting, bulletFollowsTheButton)
{
    select(1, 0);
    // Each trigger toggles the paragraph's numbering between Bullet and None.
    bar().bullet()->trigger();
    EXPECT_EQ(panel().paragraph().numbering, core::Numbering::Bullet);
    EXPECT_TRUE(bar().bullet()->isChecked());
    bar().bullet()->trigger();
    EXPECT_EQ(panel().paragraph().numbering, core::Numbering::None);
}

TEST_F(Formatting, entryKindMovesTheEntryAndMarksTheBookModified)
{
    // The heading "Kopf" sorts ahead of the ordinary entries.
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"Kopf", "Format", "Zweiter"}));
    // titel1Click makes the focused entry 1 a heading, so it moves up beside "Kopf"; the focus
    // stays on it.
    m_frame.titel1Click();
    EXPECT_TRUE(m_book.entryAt(0)->isHeading);
    EXPECT_TRUE(m_book.modified);
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"Format", "Kopf", "Zweiter"}));
    EXPECT_EQ(m_frame.focusedEntryId(), 1);

    // Cleared first so that the next check proves the toggle marks the book again.
    m_book.modified = false;
    bar().entryType()->trigger(); // the button toggles
    EXPECT_FALSE(m_book.entryAt(0)->isHeading);
    EXPECT_TRUE(m_book.modified);
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"Kopf", "Format", "Zweiter"}));
    // eintrag1Click sets the kind and does not toggle it, so an ordinary entry stays ordinary.
    m_frame.eintrag1Click();
    EXPECT_FALSE(m_book.entryAt(0)->isHeading);
}

TEST_F(Formatting, calendarInsertsTheDateIntoTheText)
{
    // With the caret at offset 0 the date goes in front of the existing text.
    select(0, 0);
    bar().calendar()->trigger();
    QCalendarWidget *calendar = m_frame.calendar();
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->isVisible());
    // calendarMode records which field will receive the chosen date.
    EXPECT_EQ(m_frame.calendarMode(), app::EditMode::EditText);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    EXPECT_TRUE(bar().isVisible()); // the panel stopped editing, but the calendar is open

    calendar->setSelectedDate(QDate(2004, 7, 3));
    // A double-click inserts the date at the caret, closes the calendar, resets calendarMode and
    // puts the panel back into text editing.
    m_frame.monthCalendar1DblClick();
    EXPECT_EQ(text().substr(0, 16), "3.7.2004abcdghef");
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(m_frame.calendarMode(), app::EditMode::NotEditing);
    EXPECT_EQ(panel().editMode(), app::EditMode::EditText);
    EXPECT_TRUE(panel().isModified());
}

TEST_F(Formatting, calendarInsertsTheDateIntoTheTitle)
{
    panel().setEditMode(app::EditMode::EditTitle);
    // toolButton2Click opens the same calendar as the bar's action; with the title being edited,
    // the date goes into the caption and the text stays as it was.
    m_frame.toolButton2Click();
    EXPECT_EQ(m_frame.calendarMode(), app::EditMode::EditTitle);
    m_frame.calendar()->setSelectedDate(QDate(2004, 12, 24));
    m_frame.monthCalendar1DblClick();
    EXPECT_NE(panel().caption().find("24.12.2004"), std::string::npos) << panel().caption();
    EXPECT_EQ(panel().editMode(), app::EditMode::EditTitle);
    EXPECT_EQ(text().substr(0, 4), "abcd");
}

TEST_F(Formatting, calendarClosesWhenItLosesTheFocus)
{
    m_frame.toolButton2Click();
    ASSERT_TRUE(m_frame.calendar()->isVisible());
    // Moving the focus to the tree closes the calendar without inserting anything.
    m_frame.topicsView()->setFocus();
    EXPECT_FALSE(m_frame.calendar()->isVisible());
    EXPECT_EQ(m_frame.calendarMode(), app::EditMode::NotEditing);
    EXPECT_EQ(text().substr(0, 4), "abcd");
}

TEST_F(Formatting, insertLinkDialogCancelChangesNothingAndOkInsertsTheLink)
{
    // "ab" is selected, so an inserted link replaces it.
    select(0, 2);
    const std::size_t links = panel().textEdit()->links().links().size();
    // The runner gets the dialog, fills both fields and returns false, which the frame takes as a
    // cancel: the text and the link count stay the same.
    m_frame.setLinkDialogRunner([](app::NewLinkForm &form) {
        form.edit1()->setText(QStringLiteral("Plan"));
        form.edit2()->setText(QStringLiteral("/home/ich/Plan.doc"));
        return false;
    });
    bar().insertLink()->trigger();
    EXPECT_EQ(text().substr(0, 4), "abcd");
    EXPECT_EQ(panel().textEdit()->links().links().size(), links);

    m_frame.setLinkDialogRunner([](app::NewLinkForm &form) {
        EXPECT_TRUE(form.edit1()->text().isEmpty()); // a new dialog each time
        form.edit1()->setText(QStringLiteral("Plan"));
        form.edit2()->setText(QStringLiteral("/home/ich/Plan.doc"));
        return true;
    });
    // Returning true puts "Plan" where "ab" was and records the file path as the link target at
    // offset 1.
    bar().insertLink()->trigger();
    EXPECT_EQ(text().substr(0, 6), "Plancd");
    EXPECT_EQ(panel().textEdit()->links().targetAt(1), "/home/ich/Plan.doc");
}

TEST(NewLinkForm, textsTabOrderAndFileChooser)
{
    app::NewLinkForm form;
    EXPECT_EQ(form.windowTitle(), "Verknüpfung einfügen");
    QStringList labels;
    for (QLabel *label : form.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Verknüpfung einfügen"));
    EXPECT_TRUE(labels.contains("Verknüpfungsziel:"));
    EXPECT_TRUE(labels.contains("Verknüpfungstext"));
    EXPECT_EQ(form.button1()->text(), "OK");
    EXPECT_EQ(form.button2()->text(), "Abbruch");
    EXPECT_TRUE(form.button1()->isDefault());
    EXPECT_EQ(form.size(), QSize(309, 174));

    // The focus chain runs through the two fields, then reaches button2 (cancel) before button1
    // (OK).
    EXPECT_EQ(form.edit1()->nextInFocusChain(), form.edit2());
    EXPECT_EQ(form.edit2()->nextInFocusChain(), form.button2());
    EXPECT_EQ(form.button2()->nextInFocusChain(), form.button1());

    // The chooser is called when the file button is clicked: the chosen path becomes the link
    // target, and its file-name part becomes the link text.
    form.setFileChooser([](QWidget *) { return QStringLiteral("/home/ich/Daten/Plan.doc"); });
    form.speedButton1()->click();
    EXPECT_EQ(form.linkTarget(), "/home/ich/Daten/Plan.doc");
    EXPECT_EQ(form.linkText(), "Plan.doc");

    form.setFileChooser([](QWidget *) { return QString(); }); // cancelled: fields stay
    // The slot is called directly here; an empty result from the chooser counts as a cancel.
    form.speedButton1Click();
    EXPECT_EQ(form.linkText(), "Plan.doc");

    form.show();
    // Escape rejects the dialog.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(FormatBarBackground, fadesFromLightToDarkAndSurvivesATinyBar)
{
    const QColor face(200, 100, 40);
    // The image is 30 rows tall; each row gets a colour derived from the face colour.
    const QImage image = app::FormatBar::gradientImage(30, face);
    // Row 0: half-way to white; row 9: a twentieth of it; the middle third is the face colour.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(227, 177, 147));
    EXPECT_EQ(image.pixelColor(0, 9), QColor(202, 107, 50));
    for (int row : {10, 15, 20})
        EXPECT_EQ(image.pixelColor(0, row), face) << row;
    // The last row ends at a fixed colour with less red than the face; row 21 is redder than row
    // 29, so the lower third keeps changing right to its end.
    EXPECT_EQ(image.pixelColor(0, 29), QColor(167, 112, 79));
    EXPECT_GT(image.pixelColor(0, 21).red(), image.pixelColor(0, 29).red());

    // Two rows are too few for the fade, so both keep the face colour.
    const QImage tiny = app::FormatBar::gradientImage(2, face);
    EXPECT_EQ(tiny.pixelColor(0, 0), face);
    EXPECT_EQ(tiny.pixelColor(0, 1), face);
}

} // namespace
