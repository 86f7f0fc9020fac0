/*
 * Checks followEdit, the rule that moves or resizes a link when text around or inside it changes,
 * against a table of edits. The rest exercises the HelpPanel widget: markup round trips, reports
 * of unkept characters, links following typing, link clicks and hover, browser modes,
 * highlighting, link targets and drops. The fixture serves topics from a map through the request
 * callback and records saves, opened URLs, program questions, and edit-mode and hover signals.
 * Changing the topic with setTopicId is what hands a modified topic to the save callback, so tests
 * call it to read what would be stored.
 */
#include "app/topic/helppanel.h"
#include "app/topic/helprichedit.h"
#include "support/casename.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kiv::app {
namespace {

using kiv::test::PrintTo; // table cases print as their names

// ---- Links following an edit ----

struct EditCase {
    const char *name;
    int position, removed, added;
    std::vector<std::pair<int, int>> after; // start, length of the link that was at 5, length 4
};

class FollowEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(FollowEditTest, keepsTheLinkOverItsCharacters)
{
    const EditCase &c = GetParam();
    core::LinkList links;
    // The link covers offsets 5 to 8.
    links.add(5, 4, "t");
    followEdit(links, c.position, c.removed, c.added);
    std::vector<std::pair<int, int>> got;
    for (const core::Link &l : links.links())
        got.emplace_back(l.start, l.length);
    EXPECT_EQ(got, c.after);
}

// Worked cases: typing at 7 grows the link to 5 characters. Typing at its start, 5, shifts it to
// 6. Typing at 9, one past its end, leaves it alone. Replacing 3-4 by one character moves it back
// to 4. Replacing 5-6 by one keeps the start and gives length 3. Deleting 3-6 keeps two link
// characters at 3. Deleting 7-10 keeps 5-6. Once every link character is removed the link goes,
// even if new text replaces it.
INSTANTIATE_TEST_SUITE_P(
    Edits, FollowEditTest,
    ::testing::Values(EditCase{"typeInside", 7, 0, 1, {{5, 5}}}, EditCase{"typeBefore", 5, 0, 1, {{6, 4}}},
                      EditCase{"typeAfter", 9, 0, 1, {{5, 4}}}, EditCase{"breakInside", 7, 0, 2, {{5, 6}}},
                      EditCase{"replaceTwoByOneBefore", 3, 2, 1, {{4, 4}}},
                      // The selection starts at the link: the link keeps its start.
                      EditCase{"replaceTwoByOneAtStart", 5, 2, 1, {{5, 3}}},
                      EditCase{"overtypeFirst", 5, 1, 1, {{5, 4}}}, EditCase{"overtypeLast", 8, 1, 1, {{5, 4}}},
                      EditCase{"deleteAcrossStart", 3, 4, 0, {{3, 2}}}, EditCase{"deleteAcrossEnd", 7, 4, 0, {{5, 2}}},
                      EditCase{"deleteWhole", 5, 4, 0, {}}, EditCase{"replaceWhole", 5, 4, 3, {}},
                      EditCase{"replaceAroundWhole", 4, 6, 2, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The panel ----

struct Saved {
    core::EntryID id;
    std::string caption, text;
};

class HelpPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every request is recorded. Only ids in the map fill caption and text; an unknown id
        // leaves both as the panel passed them.
        panel.setOnTopicRequest([this](HelpPanel *, core::EntryID id, std::string &caption, std::string &text) {
            requests.push_back(id);
            if (auto it = topics.find(id); it != topics.end()) {
                caption = it->second.first;
                text = it->second.second;
            }
        });
        panel.setOnTopicSave([this](HelpPanel *, core::EntryID id, const std::string &caption, const std::string &text) {
            saves.push_back({id, caption, text});
        });
        // The first function opens URLs and always reports success. The second is asked before a
        // program runs, and its answer comes from allowPrograms.
        panel.setSystemOpener({[this](const QUrl &url) {
                                   opened.push_back(url);
                                   return true;
                               },
                               [this](QWidget *, const QString &file) {
                                   asked.push_back(file);
                                   return allowPrograms;
                               }});
        QObject::connect(&panel, &HelpPanel::editing, [this](EditMode mode) { editing.push_back(mode); });
        QObject::connect(&panel, &HelpPanel::mouseOverLink,
                         [this](const std::string &target) { hovered.push_back(target); });
        panel.resize(600, 400);
        panel.show();
        // The panel must be the active window for key, focus and mouse events to reach it. A
        // failed ASSERT in SetUp stops the test.
        QApplication::setActiveWindow(&panel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    void show(core::EntryID id, BrowserMode mode = BrowserMode::EditBoth)
    {
        panel.setTopicId(id);
        panel.setBrowserMode(mode);
        // The signals are cleared after loading, so a test sees only what its own actions cause.
        editing.clear();
        hovered.clear();
    }

    HelpRichEdit *text() { return panel.textEdit(); }
    QLineEdit *titleEdit() { return panel.findChild<QLineEdit *>(); }

    // A point on the character at a display offset (its centre, or further right), in
    // viewport coordinates.
    QPoint pointAt(int offset, double across = 0.5)
    {
        QTextCursor c(text()->document());
        // Display offsets count a break as two, as the typing cases below show. Document positions
        // are therefore found through positionOf.
        c.setPosition(text()->positionOf(offset));
        const QRect left = text()->cursorRect(c);
        c.setPosition(c.position() + 1);
        const QRect right = text()->cursorRect(c);
        // across picks a point within the character: 0.5 is its centre and 0.9 lies near its right
        // edge.
        return QPoint(left.left() + qRound((right.left() - left.left()) * across), left.center().y());
    }

    void setCaret(int offset, int length = 0)
    {
        QTextCursor c = text()->textCursor();
        c.setPosition(text()->positionOf(offset));
        c.setPosition(text()->positionOf(offset + length), QTextCursor::KeepAnchor);
        text()->setTextCursor(c);
    }

    void focusText()
    {
        // Clearing focus first makes the focus-in handling run even when the text already had
        // focus.
        text()->clearFocus();
        text()->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }

    std::vector<std::pair<int, int>> links()
    {
        std::vector<std::pair<int, int>> out;
        for (const core::Link &l : text()->links().links())
            out.emplace_back(l.start, l.length);
        return out;
    }

    QTextCharFormat formatAt(int offset)
    {
        QTextCursor c(text()->document());
        // A cursor's charFormat is that of the character before it, so the position one past the
        // offset reads the character at the offset.
        c.setPosition(text()->positionOf(offset) + 1);
        return c.charFormat();
    }

    // Topic 1 has a file link and topic 2 an entry link after a break. Topic 3 has two
    // case-differing hits for "ab", and topic 8 mixes list, centred and bold markup.
    std::map<core::EntryID, std::pair<std::string, std::string>> topics{
        {1, {"Eins", "ab <A HREF=\"plan.doc\">link</A> cd"}},
        {2, {"Zwei", "x<br>ab <A HREF=\"7\">link</A> cd"}},
        {3, {"Drei", "Ab cab"}},
        {7, {"Sieben", "Ziel"}},
        {8, {"Acht", "<LI>a</LI><br>b<br><LI>c</LI><br><CENTER><B>d</B></CENTER><br>"}},
    };
    std::vector<core::EntryID> requests;
    std::vector<Saved> saves;
    std::vector<QUrl> opened;
    std::vector<QString> asked;
    bool allowPrograms = false;
    std::vector<EditMode> editing;
    std::vector<std::string> hovered;
    HelpPanel panel;
};

// What the user types is what the entry shows next time, markup characters included.
TEST_F(HelpPanelTest, typedMarkupCharacters_showAsTypedAfterLeaving)
{
    // Each string holds markup characters. "<B>x" also checks that nothing turns bold once
    // reloaded.
    for (const char *typed : {"a<b & c>d", "<B>x", "&lt;<12>"}) {
        saves.clear();
        show(3);
        focusText();
        setCaret(0);
        QTest::keyClicks(text(), QString::fromLatin1(typed));
        // Moving to another topic saves topic 3.
        panel.setTopicId(7);
        ASSERT_EQ(saves.size(), 1u) << typed;
        // The saved text becomes topic 3's source, so the reload passes through the panel's
        // parsing of stored text.
        topics[3].second = saves[0].text;
        show(3);
        EXPECT_EQ(text()->toPlainText(), QString::fromLatin1(typed) + QStringLiteral("Ab cab\n")) << typed;
        EXPECT_EQ(formatAt(0).fontWeight(), QFont::Normal) << typed;
        // The source is restored for the next string.
        topics[3].second = "Ab cab";
    }
}

// Characters that a book cannot hold stay on screen while the entry is edited; leaving it
// says how many were lost and which, in the status line every time and in a box once.
TEST_F(HelpPanelTest, unkeptCharacters_areReportedWhenTheEntryIsLeft)
{
    std::vector<QString> status;
    std::vector<QString> boxes;
    QObject::connect(&panel, &HelpPanel::unkeptCharacters, [&](const QString &m) { status.push_back(m); });
    panel.setUnkeptNotice([&](QWidget *, const QString &caption, const QString &message) {
        boxes.push_back(caption + QLatin1Char('|') + message);
    });
    show(3);
    focusText();
    setCaret(0);
    // Four characters are pasted, and one of them appears twice.
    text()->insertPlainText(QStringLiteral("\u03A9\u2192\u03A9\u20AC")); // pasted
    EXPECT_TRUE(text()->toPlainText().startsWith(QStringLiteral("\u03A9\u2192\u03A9\u20AC")));
    panel.setTopicId(7);
    ASSERT_EQ(saves.size(), 1u);
    // Three pasted characters become question marks in the stored text; the last is kept as a
    // single byte.
    EXPECT_EQ(saves[0].text, "???\x80" "Ab cab");
    ASSERT_EQ(status.size(), 1u);
    // The count is 3, but each distinct lost character is listed once.
    EXPECT_EQ(status[0], QStringLiteral("3 Zeichen nicht gespeichert: \u03A9 \u2192"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Zeichen nicht gespeichert|3 Zeichen im Eintrag \u201EDrei\u201C "
                                                   "konnten nicht gespeichert werden")))
        << boxes[0].toStdString();

    // Unchanged entries say nothing; the next loss only goes to the status line.
    show(3);
    // Nothing changed, so nothing is saved and nothing is reported.
    panel.setTopicId(7);
    EXPECT_EQ(status.size(), 1u);
    show(3);
    focusText();
    setCaret(0);
    // A key press carrying a text of its own types a character the book cannot hold.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0x263A)));
    QApplication::sendEvent(text(), &typed);
    panel.setTopicId(7);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[1], QStringLiteral("1 Zeichen nicht gespeichert: \u263A"));
    // The second loss reaches the status line only; the box stays at one.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(HelpPanelTest, showingTheSameTopicAgain_savesTheChangedOneFirst)
{
    show(1);
    focusText();
    setCaret(0);
    QTest::keyClicks(text(), "Z");
    ASSERT_TRUE(panel.isModified());
    requests.clear();

    // Asking for the topic already shown saves the edit first, then requests the topic afresh. The
    // panel therefore shows the map's text again, not the typed Z.
    panel.setTopicId(1);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].id, 1);
    EXPECT_EQ(saves[0].caption, "Eins");
    EXPECT_EQ(saves[0].text, "Zab <A HREF=\"plan.doc\">link</A> cd");
    EXPECT_EQ(requests, std::vector<core::EntryID>{1});
    EXPECT_FALSE(panel.isModified());
    EXPECT_EQ(panel.text(), "ab <A HREF=\"plan.doc\">link</A> cd");

    // Unchanged, nothing is handed back.
    panel.setTopicId(1);
    // A topic shown again unchanged is not saved again.
    EXPECT_EQ(saves.size(), 1u);
}

TEST_F(HelpPanelTest, switchingTopics_leavesNothingBehindInTheDocument)
{
    show(8);
    show(1);
    const QTextDocument *doc = text()->document();
    // The counts are taken after one full round, so only growth across repeated loads is measured.
    const auto formats = doc->allFormats().size();
    const auto objects = doc->children().size();
    for (int i = 0; i < 5; ++i) {
        show(8);
        show(1);
    }
    EXPECT_EQ(doc->allFormats().size(), formats);
    EXPECT_EQ(doc->children().size(), objects);
    // Loading a topic must leave nothing to undo.
    EXPECT_FALSE(doc->isUndoAvailable());
}

struct TypingCase {
    const char *name;
    core::EntryID topic;
    int caret, selected;
    const char *keys;
    std::vector<std::pair<int, int>> links;
};

class HelpPanelTypingTest : public HelpPanelTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(HelpPanelTypingTest, linksFollowTheTyping)
{
    const TypingCase &c = GetParam();
    show(c.topic);
    focusText();
    setCaret(c.caret, c.selected);
    QTest::keyClicks(text(), c.keys);
    EXPECT_EQ(links(), c.links);
    EXPECT_TRUE(panel.isModified());
}

// Topic 1 shows "ab link cd" with the link at 3, length 4; topic 2 has a break before it.
INSTANTIATE_TEST_SUITE_P(Typing, HelpPanelTypingTest,
                         ::testing::Values(TypingCase{"inside", 1, 5, 0, "x", {{3, 5}}},
                                           TypingCase{"before", 1, 3, 0, "x", {{4, 4}}},
                                           TypingCase{"after", 1, 7, 0, "x", {{3, 4}}},
                                           TypingCase{"replaceTwoByOne", 1, 1, 2, "x", {{2, 4}}},
                                           TypingCase{"afterABreak", 2, 6, 0, "x", {{7, 4}}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HelpPanelTest, returnBeforeALink_movesItByABreak)
{
    show(2);
    focusText();
    setCaret(1);
    QTest::keyClick(text(), Qt::Key_Return);
    // Return at 1 adds a two-offset break, moving the link from 6 to 8 with its target intact.
    EXPECT_EQ(links(), (std::vector<std::pair<int, int>>{{8, 4}}));
    EXPECT_EQ(text()->links().targetAt(8), "7");
}

TEST_F(HelpPanelTest, editsOfUnchangedLength_areKeptAndKeepTheLinks)
{
    show(1);
    focusText();
    ASSERT_TRUE(panel.insertMode());
    // Insert switches to overtyping.
    QTest::keyClick(text(), Qt::Key_Insert);
    EXPECT_FALSE(panel.insertMode());

    // Overtyping the link's first character and a plain one.
    setCaret(3);
    QTest::keyClicks(text(), "L");
    setCaret(8);
    QTest::keyClicks(text(), "C");
    EXPECT_TRUE(panel.isModified());
    // Overtyping 'l' at 3 and 'c' at 8 replaces single characters, so the link keeps start and
    // length.
    EXPECT_EQ(links(), (std::vector<std::pair<int, int>>{{3, 4}}));

    // Replacing a selection by as many characters.
    QTest::keyClick(text(), Qt::Key_Insert);
    EXPECT_TRUE(panel.insertMode());
    // Replacing the selected "ab" by two characters also leaves the link in place.
    setCaret(0, 2);
    panel.insertText("XY");
    EXPECT_EQ(links(), (std::vector<std::pair<int, int>>{{3, 4}}));

    panel.setTopicId(7);
    ASSERT_EQ(saves.size(), 1u);
    // The save shows all three edits, and the link markup is unchanged.
    EXPECT_EQ(saves[0].text, "XY <A HREF=\"plan.doc\">Link</A> Cd");
}

TEST_F(HelpPanelTest, clickOnALinkWhileEditing_followsItAndTheCaretStays)
{
    show(1);
    focusText();
    setCaret(1);
    ASSERT_EQ(panel.editMode(), EditMode::EditText);
    // Offset 4 lies inside "link", which covers offsets 3 to 6. The click follows the link; it
    // must neither move the caret from 1 nor select anything.
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, pointAt(4));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(opened[0].toLocalFile().endsWith("/plan.doc"));
    EXPECT_EQ(text()->textCursor().position(), 1);
    EXPECT_FALSE(text()->textCursor().hasSelection());

    // An entry link shows its entry.
    show(2);
    focusText();
    // In topic 2 the link covers 6 to 9, so offset 8 is on it. Its numeric target shows entry 7.
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, pointAt(8));
    EXPECT_EQ(panel.topicId(), 7);
}

TEST_F(HelpPanelTest, hover_reportsOnlyChangesOfTheLinkUnderTheMouse)
{
    show(1, BrowserMode::ReadOnly);
    QTest::mouseMove(text()->viewport(), pointAt(0));
    QTest::mouseMove(text()->viewport(), pointAt(4));
    QTest::mouseMove(text()->viewport(), pointAt(5));
    QTest::mouseMove(text()->viewport(), pointAt(6, 0.9));
    QTest::mouseMove(text()->viewport(), pointAt(7, 0.1));
    // Offsets 4, 5 and the right edge of 6 are all on the link, so it is reported once. The left
    // edge of 7 lies past it and reports the empty target.
    EXPECT_EQ(hovered, (std::vector<std::string>{"plan.doc", ""}));
    EXPECT_EQ(text()->viewport()->cursor().shape(), Qt::IBeamCursor);

    QTest::mouseMove(text()->viewport(), pointAt(3));
    EXPECT_EQ(text()->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    // Leaving the viewport ends the hover and reports the empty target.
    QCoreApplication::sendEvent(text()->viewport(), &leave);
    EXPECT_EQ(hovered, (std::vector<std::string>{"plan.doc", "", "plan.doc", ""}));
}

TEST_F(HelpPanelTest, browseOnly_givesNoCaretAndNoTitleEditing)
{
    show(1, BrowserMode::BrowseOnly);
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, pointAt(1));
    // In browse-only mode a click gives no focus and leaves the caret at 0.
    EXPECT_FALSE(text()->hasFocus());
    EXPECT_EQ(text()->textCursor().position(), 0);
    // (20, 10) lies in the title area; here the click starts no title editing.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(panel.editMode(), EditMode::NotEditing);
    EXPECT_TRUE(editing.empty());

    // Links still work.
    QTest::mouseClick(text()->viewport(), Qt::LeftButton, {}, pointAt(4));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(HelpPanelTest, readOnly_clickOnTheTitleOpensItReadOnly)
{
    show(1, BrowserMode::ReadOnly);
    // A title click opens a read-only line edit with focus. Typing into it changes neither the
    // caption nor the modified state.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(panel.editMode(), EditMode::EditTitle);
    EXPECT_EQ(editing, std::vector<EditMode>{EditMode::EditTitle});
    ASSERT_TRUE(titleEdit()->isVisible());
    EXPECT_TRUE(titleEdit()->isReadOnly());
    EXPECT_TRUE(titleEdit()->hasFocus());
    QTest::keyClicks(titleEdit(), "x");
    EXPECT_EQ(panel.caption(), "Eins");
    EXPECT_FALSE(panel.isModified());
}

TEST_F(HelpPanelTest, returnInTheTitle_endsTitleEditingAndEntersTheText)
{
    show(1);
    int titleChanges = 0;
    QObject::connect(&panel, &HelpPanel::titleChange, [&] { ++titleChanges; });
    panel.setEditMode(EditMode::EditTitle);
    titleEdit()->end(false);
    QTest::keyClicks(titleEdit(), "s");
    QTest::keyClick(titleEdit(), Qt::Key_Return);
    // Return leaves title editing and moves into the text, emitting each mode in this order.
    EXPECT_EQ(editing, (std::vector<EditMode>{EditMode::EditTitle, EditMode::NotEditing, EditMode::EditText}));
    EXPECT_TRUE(text()->hasFocus());
    EXPECT_EQ(panel.caption(), "Einss");
    EXPECT_EQ(titleChanges, 1);
    EXPECT_TRUE(panel.isModified());

    // The new caption is saved along with the topic.
    panel.setTopicId(7);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].caption, "Einss");
}

TEST_F(HelpPanelTest, highlight_marksEveryHitAndGoesWithoutSavingOrLosingEdits)
{
    show(3, BrowserMode::ReadOnly);
    panel.highlightText("ab");
    // "Ab cab" has hits at 0-1 and 4-5 regardless of case. The c at 3 stays unmarked, and the
    // selection lands on the second hit at 4.
    for (int offset : {0, 1, 4, 5}) {
        const QTextCharFormat f = formatAt(offset);
        EXPECT_EQ(f.fontWeight(), QFont::Bold) << offset;
        EXPECT_TRUE(f.fontUnderline()) << offset;
        EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0)) << offset;
    }
    EXPECT_FALSE(formatAt(3).fontUnderline());
    EXPECT_EQ(text()->textCursor().selectionStart(), 4);
    EXPECT_FALSE(panel.isModified());
    // The marks never reach the stored text.
    EXPECT_EQ(panel.text(), "Ab cab");

    // Focusing the text removes the marks without saving.
    focusText();
    EXPECT_FALSE(formatAt(0).fontUnderline());
    EXPECT_NE(formatAt(5).fontWeight(), QFont::Bold);
    EXPECT_TRUE(saves.empty());

    // A title changed while the marks show survives their removal and is handed back, and
    // the marks are not.
    panel.highlightText("ab");
    panel.setBrowserMode(BrowserMode::EditBoth);
    panel.setEditMode(EditMode::EditTitle);
    // The title edit happens while the marks show. Removing them must keep it.
    panel.insertTitleText("!");
    focusText();
    EXPECT_FALSE(formatAt(0).fontUnderline());
    EXPECT_TRUE(panel.isModified());
    EXPECT_EQ(panel.caption(), "Drei!");
    panel.highlightText("ab");
    // Switching topic saves the caption change; the text is saved without the marks added just
    // before.
    panel.setTopicId(7);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].caption, "Drei!");
    EXPECT_EQ(saves[0].text, "Ab cab");
}

TEST_F(HelpPanelTest, insertLink_addsItAndMovesTheOthers)
{
    show(1);
    focusText();
    setCaret(0);
    // The new link takes offsets 0 to 2 and is listed after the existing one, which moves from 3
    // to 6.
    panel.insertLink("neu", "x.doc");
    EXPECT_EQ(links(), (std::vector<std::pair<int, int>>{{6, 4}, {0, 3}}));
    EXPECT_EQ(panel.text(), "<A HREF=\"x.doc\">neu</A>ab <A HREF=\"plan.doc\">link</A> cd");
    // Typed right after it, text is no part of the link and does not look like one.
    QTest::keyClicks(text(), "z");
    // The z typed at 3, just after the new link, stays outside it and is not underlined.
    EXPECT_EQ(text()->links().targetAt(3), "");
    EXPECT_FALSE(formatAt(3).fontUnderline());
}

struct TargetCase {
    const char *name;
    const char *target;
    bool isProgram, allowed;
    core::EntryID topic;  // expected topic afterwards
    const char *opened;   // what reached the system: a URL, a file name ending, or ""
    bool asked;
};

class HelpPanelTargetTest : public HelpPanelTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(HelpPanelTargetTest, followLink_showsEntriesAndOpensTheRest)
{
    const TargetCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString target = QString::fromLatin1(c.target);
    // A leading @ means a file of that name is created in the temporary folder. A program case
    // also gets the owner's execute bit.
    if (target.startsWith("@")) {
        QFile file(dir.filePath(target.mid(1)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        if (c.isProgram)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        target = file.fileName();
    }
    show(1);
    allowPrograms = c.allowed;
    // A number that fits an entry id shows that entry. A leading digit with more text, or a number
    // too large for an id, is treated as a file name. URLs go straight to the opener. A program is
    // opened only after the question, and only if the answer allows it.
    panel.followLink(target.toStdString());
    EXPECT_EQ(panel.topicId(), c.topic);
    EXPECT_EQ(asked.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(asked[0], target);
    }
    // An empty expected string means nothing may reach the opener.
    if (*c.opened == 0) {
        EXPECT_TRUE(opened.empty());
    } else {
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_TRUE(opened[0].toString().endsWith(QString::fromLatin1(c.opened))) << opened[0].toString().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, HelpPanelTargetTest,
    ::testing::Values(TargetCase{"entry", "7", false, false, 7, "", false},
                      TargetCase{"fileWithLeadingDigit", "3d.doc", false, false, 1, "/3d.doc", false},
                      TargetCase{"tooLargeForAnEntry", "99999999999", false, false, 1, "/99999999999", false},
                      TargetCase{"web", "http://example.org/a", false, false, 1, "http://example.org/a", false},
                      TargetCase{"mail", "mailto:a@example.org", false, false, 1, "mailto:a@example.org", false},
                      TargetCase{"plainFile", "@notes.txt", false, false, 1, "/notes.txt", false},
                      TargetCase{"programDeclined", "@run.sh", true, false, 1, "", true},
                      TargetCase{"programAllowed", "@run.sh", true, true, 1, "/run.sh", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HelpPanelTest, dropTarget_takesNothingAndReportsNoMove)
{
    // Drops are switched on, yet the panel must refuse both the enter and the drop itself.
    panel.setOleDrop(true);
    EXPECT_TRUE(panel.acceptDrops());
    QMimeData data;
    data.setText("x");
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&panel, &enter);
    // IgnoreAction tells the drag source that nothing was moved, so it keeps its data.
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
    QDropEvent drop(QPointF(20, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&panel, &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
}

} // namespace
} // namespace kiv::app
