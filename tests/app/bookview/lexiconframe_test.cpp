/*
 * Tests how the lexicon frame presents a book: status-bar texts, the empty-book note, key and
 * double-click requests, and how it answers the help panel's topic requests, saves, title changes
 * and link hovers. The TopicRequests fixture builds two indexed books, so that rendered text gets
 * automatic links even across books. Tests call the frame's panel handlers directly and check the
 * book entries, the tree model and the visit history. StatusRecorder captures the statusPanelText
 * signal to show what the status bar would display.
 */
#include "bookviewtestutil.h"

#include "app/topic/helprichedit.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace kiv;
using test::EntryFields;

// Records what the frame puts into the status bar.
struct StatusRecorder {
    explicit StatusRecorder(app::LexiconFrame &frame)
    {
        // Text for panel 1 goes to panel1 and text for any other panel goes to panel3; the
        // alignment is kept only when panel 3 reports.
        QObject::connect(&frame, &app::LexiconFrame::statusPanelText,
                         [this](int panel, const QString &text, Qt::Alignment align) {
                             (panel == 1 ? panel1 : panel3) = text;
                             if (panel == 3)
                                 panel3Align = align;
                         });
    }
    QString panel1;
    QString panel3;
    // Holds a value only after panel 3 has reported at least once.
    Qt::Alignment panel3Align;
};

TEST(StatusText, positionAmongSiblingsOfTheTopLevelCount)
{
    core::Lexicon lexicon;
    std::vector<EntryFields> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back({"E" + std::to_string(i)});
    // k1 and k2 get ids 11 and 12; the test expands node 1 before selecting 12, which places them
    // under entry 1.
    entries.push_back({"k1", "", false, 1});
    entries.push_back({"k2", "", false, 1});
    core::Book &book = test::addBook(lexicon, "B", entries, true);
    app::LexiconFrame frame;
    frame.setLexicon(&lexicon);
    StatusRecorder status(frame);
    frame.setBook(&book);

    // Row 2 is the third top-level entry, id 3, so panel 1 reads "Eintrag 3 von 10".
    frame.selectNode(frame.treeModel()->index(2, 0));
    EXPECT_EQ(status.panel1, "Eintrag 3 von 10");
    EXPECT_EQ(frame.helpPanel()->topicId(), 3);

    frame.topicsView()->expand(frame.findNode(1));
    // Id 12 is the second child of entry 1: the position counts among its siblings, while the
    // total stays the top-level count of 10.
    frame.selectNode(frame.findNode(12));
    EXPECT_EQ(status.panel1, "Eintrag 2 von 10");
    EXPECT_EQ(frame.helpPanel()->topicId(), 12);
}

TEST(EmptyBook, showsTheNoteAndNoEntry)
{
    core::Lexicon lexicon;
    core::Book &full = test::addBook(lexicon, "Voll", {{"a"}});
    core::Book &empty = test::addBook(lexicon, "Leer", {});
    app::LexiconFrame frame;
    frame.setLexicon(&lexicon);
    frame.resize(800, 500);
    frame.show();
    frame.setBook(&full);
    frame.selectNode(frame.findNode(1));
    // While a book with entries shows one of them, the note is hidden.
    EXPECT_FALSE(frame.emptyPanel()->isVisible());

    frame.setBook(&empty);
    // Switching to the empty book shows the note, clears the panel to topic 0 in browse-only mode
    // and still names the book in the header.
    EXPECT_TRUE(frame.emptyPanel()->isVisible());
    EXPECT_EQ(frame.emptyPanel()->findChild<QLabel *>()->text(),
              "Dieses Buch ist leer. Nutzen Sie den Befehl \"Neuer Eintrag\", um einen Eintrag in diesem Buch zu "
              "erstellen");
    EXPECT_EQ(frame.helpPanel()->topicId(), 0);
    EXPECT_EQ(frame.helpPanel()->browserMode(), app::BrowserMode::BrowseOnly);
    EXPECT_EQ(frame.headerLabel()->text(), "Leer");

    // Adding the first entry hides the note again.
    ASSERT_TRUE(frame.addEntry(empty.makeEntry()).ok());
    EXPECT_FALSE(frame.emptyPanel()->isVisible());
}

class EntryKeys : public ::testing::TestWithParam<bool> {};

TEST_P(EntryKeys, insertAndDeleteAskForTheCommandsOnlyWhenTheBookCanChange)
{
    const bool canChange = GetParam();
    core::Lexicon lexicon;
    core::Book &book = test::addBook(lexicon, "B", {{"a"}, {"b"}});
    book.mayChange = canChange;
    app::LexiconFrame frame;
    frame.setLexicon(&lexicon);
    frame.setBook(&book);
    int newEntry = 0;
    int deleteEntry = 0;
    QObject::connect(&frame, &app::LexiconFrame::editNewEntryRequested, [&] { ++newEntry; });
    QObject::connect(&frame, &app::LexiconFrame::editDeleteEntryRequested, [&] { ++deleteEntry; });

    // Insert and Delete on the tree emit their requests only when the book may change; Down emits
    // neither, so each count ends at 1 or 0.
    QTest::keyClick(frame.topicsView(), Qt::Key_Insert);
    QTest::keyClick(frame.topicsView(), Qt::Key_Delete);
    QTest::keyClick(frame.topicsView(), Qt::Key_Down);
    EXPECT_EQ(newEntry, canChange ? 1 : 0);
    EXPECT_EQ(deleteEntry, canChange ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(CanChange, EntryKeys, ::testing::Bool(),
                         [](const auto &info) { return std::string(info.param ? "mayChange" : "mayNotChange"); });

TEST(Header, doubleClickAsksForTheBookProperties)
{
    core::Lexicon lexicon;
    core::Book &book = test::addBook(lexicon, "B", {{"a"}});
    app::LexiconFrame frame;
    frame.setBook(&book);
    int asked = 0;
    QObject::connect(&frame, &app::LexiconFrame::editPropertiesRequested, [&] { ++asked; });
    // No lexicon is set on this frame; double-clicks on both the header label and the book image
    // emit the properties request, two in total.
    QTest::mouseDClick(frame.headerLabel(), Qt::LeftButton);
    QTest::mouseDClick(frame.bookImage(), Qt::LeftButton);
    EXPECT_EQ(asked, 2);
}

// Two books: "Welt" (slot 0) with 1 "Paris", 2 "Seine", 3 "Reise", and "Deutschland" (slot 1)
// with 65537 "Berlin".
class TopicRequests : public ::testing::Test {
protected:
    TopicRequests()
        : m_welt(test::addBook(m_lexicon, "Welt",
                               {{"Paris", "Stadt an der Seine."},
                                {"Seine", "Fluss."},
                                {"Reise", "Paris liegt an der Seine, nicht in Berlin.<br>Siehe <65537>."}})),
          m_land(test::addBook(m_lexicon, "Deutschland", {{"Berlin", "Hauptstadt."}}))
    {
        // The titles of both books are indexed before the frame receives the lexicon.
        test::indexAll(m_lexicon);
        m_frame.setLexicon(&m_lexicon);
        m_frame.setBook(&m_welt);
    }

    // Shows the entry by selecting its tree node in the current book.
    void show(core::EntryID id) { m_frame.selectNode(m_frame.findNode(id)); }
    // The editor's plain text is converted to cp1252 bytes so it can be compared with std::string
    // literals.
    std::string shownText() const { return app::toCp1252(m_frame.helpPanel()->textEdit()->toPlainText()); }

    core::Lexicon m_lexicon;
    core::Book &m_welt;
    core::Book &m_land;
    app::LexiconFrame m_frame;
};

TEST_F(TopicRequests, answerHasTheTitleAndAutomaticLinks)
{
    // caption and text are out-parameters; the "x" start values show that the answer overwrites
    // them.
    std::string caption = "x";
    std::string text = "x";
    // Each title word found in the text is wrapped in an A HREF link to its entry id, "Berlin"
    // from the other book included; the <65537> tag is passed through unchanged.
    m_frame.helpPanel1TopicRequest(m_frame.helpPanel(), 3, caption, text);
    EXPECT_EQ(caption, "Reise");
    EXPECT_EQ(text, "<A HREF=\"1\">Paris</A> liegt an der <A HREF=\"2\">Seine</A>, nicht in "
                    "<A HREF=\"65537\">Berlin</A>.<br>Siehe <65537>.");

    // An entry never links to itself.
    m_frame.helpPanel1TopicRequest(m_frame.helpPanel(), 1, caption, text);
    EXPECT_EQ(text, "Stadt an der <A HREF=\"2\">Seine</A>.");

    // These ids match no entry in either book; both outputs become a single space.
    for (core::EntryID missing : {0, 99, 70000}) {
        m_frame.helpPanel1TopicRequest(m_frame.helpPanel(), missing, caption, text);
        EXPECT_EQ(caption, " ");
        EXPECT_EQ(text, " ");
    }
}

TEST_F(TopicRequests, selectingANodeShowsTheLinkedTextAndRecordsTheVisit)
{
    show(3);
    EXPECT_EQ(m_frame.helpPanel()->caption(), "Reise");
    // Entry 3's displayed text carries the three automatic links; the book may change, so the
    // panel browses in EditBoth mode.
    EXPECT_EQ(m_frame.helpPanel()->textEdit()->links().links().size(), 3u);
    EXPECT_EQ(m_frame.helpPanel()->browserMode(), app::BrowserMode::EditBoth);
    show(1);
    // history().back() lists the visited ids in the order they were shown.
    EXPECT_EQ(m_frame.history().back(), (std::vector<core::EntryID>{3, 1}));
}

// No selection change arrives when the selected node is selected again: the frame still has to
// bring back an entry the panel no longer shows, and leave alone one it is showing (and editing).
TEST_F(TopicRequests, selectingTheSelectedNodeAgainShowsItOnlyWhenThePanelWasCleared)
{
    show(3);
    app::HelpPanel *panel = m_frame.helpPanel();
    // Clearing the panel to topic 0 leaves the tree selection where it was, so the next show
    // selects an already selected node.
    panel->setTopicId(0);
    ASSERT_EQ(panel->caption(), " ");
    show(3);
    EXPECT_EQ(panel->topicId(), 3);
    EXPECT_EQ(panel->caption(), "Reise");

    // Once there is unsaved typing, selecting the node again keeps the edit state, writes nothing
    // back and adds no second visit to the history.
    panel->setEditMode(app::EditMode::EditText);
    panel->insertText("getippt ");
    show(3);
    EXPECT_TRUE(panel->isModified());
    EXPECT_EQ(panel->editMode(), app::EditMode::EditText);
    EXPECT_EQ(m_welt.entryById(3)->text.find("getippt"), std::string::npos); // not handed back yet
    EXPECT_EQ(m_frame.history().back(), std::vector<core::EntryID>{3});
}

TEST_F(TopicRequests, linkToAnotherBookSwitchesTheBookAndSelectsTheNode)
{
    show(3);
    // The target book is made read-only first, so the panel opens its entry in ReadOnly mode.
    m_land.mayChange = false;
    // Following the link switches the current book, focuses entry 65537 there, and the history
    // carries on across the two books.
    m_frame.helpPanel()->followLink("65537");
    EXPECT_EQ(m_frame.currentBook(), &m_land);
    EXPECT_EQ(m_frame.focusedEntryId(), 65537);
    EXPECT_EQ(m_frame.helpPanel()->caption(), "Berlin");
    EXPECT_EQ(m_frame.helpPanel()->browserMode(), app::BrowserMode::ReadOnly);
    EXPECT_EQ(m_frame.history().back(), (std::vector<core::EntryID>{3, 65537}));
}

TEST_F(TopicRequests, entryTitleTagOnlyAnswersTheTitle)
{
    show(3);
    // The rendering of "Reise" asked for the title of entry 65537 of the other book.
    EXPECT_NE(shownText().find("Siehe Berlin."), std::string::npos);
    EXPECT_EQ(m_frame.currentBook(), &m_welt);
    EXPECT_EQ(m_frame.focusedEntryId(), 3);
    EXPECT_EQ(m_frame.helpPanel()->topicId(), 3);
    EXPECT_EQ(m_frame.history().back(), std::vector<core::EntryID>{3});

    std::string caption = "65537";
    std::string text;
    // With a null sender the request only asks for a title: caption receives it, the unknown id 42
    // gives " ", and the book and history stay as they were.
    m_frame.helpPanel1TopicRequest(nullptr, 65537, caption, text);
    EXPECT_EQ(caption, "Berlin");
    caption = "42";
    m_frame.helpPanel1TopicRequest(nullptr, 42, caption, text);
    EXPECT_EQ(caption, " ");
    EXPECT_EQ(m_frame.currentBook(), &m_welt);
    EXPECT_EQ(m_frame.history().back(), std::vector<core::EntryID>{3});
}

TEST_F(TopicRequests, saveStoresTitleAndTextAndMarksTheBookModified)
{
    show(2);
    // The save writes the title and text into entry 2 and resorts the tree, so "Aare" moves to the
    // top while the focus stays on id 2.
    m_frame.helpPanel1TopicSave(m_frame.helpPanel(), 2, "Aare", "Ein <B>Fluss</B>.");
    EXPECT_EQ(m_welt.entryAt(1)->title, "Aare");
    EXPECT_EQ(m_welt.entryAt(1)->text, "Ein <B>Fluss</B>.");
    EXPECT_TRUE(m_welt.modified);
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"Aare", "Paris", "Reise"}));
    EXPECT_EQ(m_frame.focusedEntryId(), 2); // the selection follows the node
}

TEST_F(TopicRequests, editedTextReachesTheEntryWhenAnotherNodeIsSelected)
{
    show(2);
    // A cursor made this way starts at position 0, so the words go in front of "Fluss.".
    QTextCursor cursor(m_frame.helpPanel()->textEdit()->document());
    cursor.insertText(QStringLiteral("Großer "));
    show(1);
    // rfind with start position 0 checks that the stored text begins with the typed word followed
    // by the old text.
    EXPECT_EQ(m_welt.entryAt(1)->text.rfind("Gro\xDF" "er Fluss.", 0), 0u) << m_welt.entryAt(1)->text;
    EXPECT_TRUE(m_welt.modified);
}

// Typing a word keeps every other byte of the stored text: its end, the spelling of its tags,
// and an entry-title tag the display showed as a title.
TEST_F(TopicRequests, typingAWord_changesOnlyThatWord)
{
    // The stored text uses upper-case BR tags and an entry-title tag; the display shows neither as
    // written.
    m_welt.entryAt(2)->text = "Paris liegt an der Seine.<BR>Siehe <65537>.<BR>";
    show(3);
    QTextCursor cursor(m_frame.helpPanel()->textEdit()->document());
    // Offset 12 lies just after "Paris liegt ".
    cursor.setPosition(12);
    cursor.insertText(QStringLiteral("nicht "));
    show(1);
    // Only the inserted word differs: the tag spelling and the <65537> tag survive, even though
    // the display showed the title.
    EXPECT_EQ(m_welt.entryAt(2)->text, "Paris liegt nicht an der Seine.<BR>Siehe <65537>.<BR>");
}

TEST_F(TopicRequests, saveOrTitleChangeForNoEntryIsIgnored)
{
    // Ids 0 and 99 are in neither book, and the title change arrives while the panel shows no
    // entry; no book is marked modified or switched to.
    m_frame.helpPanel1TopicSave(m_frame.helpPanel(), 0, "x", "y");
    m_frame.helpPanel1TopicSave(m_frame.helpPanel(), 99, "x", "y");
    m_frame.helpPanel1TitleChange(); // the panel shows no entry yet
    EXPECT_FALSE(m_welt.modified);
    EXPECT_FALSE(m_land.modified);
    EXPECT_EQ(m_frame.currentBook(), &m_welt);
}

TEST_F(TopicRequests, saveToABookThatCannotChangeIsRefused)
{
    m_land.mayChange = false;
    // The save names an entry of the read-only book, so it is refused: the title stays and the
    // book is not marked modified.
    m_frame.helpPanel1TopicSave(m_frame.helpPanel(), 65537, "Bonn", "x");
    EXPECT_EQ(m_land.entryAt(0)->title, "Berlin");
    EXPECT_FALSE(m_land.modified);
}

TEST_F(TopicRequests, titleFollowsTheTitleFieldKeystrokeByKeystroke)
{
    m_frame.resize(900, 500);
    // The frame is shown so that the title's line edit can receive key events.
    m_frame.show();
    show(3); // "Reise"
    m_frame.helpPanel()->setEditMode(app::EditMode::EditTitle);
    auto *titleEdit = m_frame.helpPanel()->findChild<QLineEdit *>();
    ASSERT_TRUE(titleEdit);
    // Everything is selected, so the first keystroke replaces "Reise".
    titleEdit->selectAll();

    m_welt.modified = false;
    // Each keystroke goes straight into the entry's title and marks the book modified. The tree is
    // resorted, and lower-case "a" comes before "Paris", so the order is not plain byte order.
    QTest::keyClick(titleEdit, Qt::Key_A);
    EXPECT_EQ(m_welt.entryAt(2)->title, "a");
    EXPECT_TRUE(m_welt.modified);
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"a", "Paris", "Seine"}));
    EXPECT_EQ(m_frame.focusedEntryId(), 3);

    m_welt.modified = false;
    QTest::keyClicks(titleEdit, "x");
    EXPECT_TRUE(m_welt.modified);
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"ax", "Paris", "Seine"}));
    QTest::keyClick(titleEdit, Qt::Key_Home);
    // Home followed by Z gives "zax", which moves to the end; the focus stays on id 3.
    QTest::keyClick(titleEdit, Qt::Key_Z);
    EXPECT_EQ(test::rowTitles(*m_frame.treeModel()), (std::vector<std::string>{"Paris", "Seine", "zax"}));
    EXPECT_EQ(m_frame.focusedEntryId(), 3);
}

TEST_F(TopicRequests, hoveredLinkShowsBookAndTitleInPanelThree)
{
    StatusRecorder status(m_frame);
    // A link to an entry shows its book and title, left-aligned, in panel 3.
    m_frame.helpPanel1MouseOverLink("65537");
    EXPECT_EQ(status.panel3, "Deutschland -> Berlin");
    EXPECT_TRUE(status.panel3Align & Qt::AlignLeft);
    // A link that names no entry id is shown as it stands.
    m_frame.helpPanel1MouseOverLink("/home/ich/Plan.doc");
    EXPECT_EQ(status.panel3, "/home/ich/Plan.doc");
    m_frame.helpPanel1MouseOverLink("999"); // no such entry: unchanged
    EXPECT_EQ(status.panel3, "/home/ich/Plan.doc");
    // An empty link clears panel 3, and the frame's own status text is empty as well.
    m_frame.helpPanel1MouseOverLink("");
    EXPECT_EQ(status.panel3, "");
    EXPECT_TRUE(m_frame.statusText().empty());
}

} // namespace
