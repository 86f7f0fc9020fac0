/*
 * Tests the display renderer by rendering into a memory document and reading it back through the
 * helper pictures. A table of markup cases gives each expected picture as annotate() and
 * paragraphs() strings. Further tests cover links, calls to the entry-title handler, deep nesting,
 * the cut points renderTopic reports for edits and entity decoding. Every case renders into a
 * fresh document and expects the selection to be empty at position zero afterwards.
 */
#include "core/topic/topicrenderer.h"

#include "core/topic/entities.h"
#include "core/topic/topictestutil.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv::core {
namespace {

using kiv::test::PrintTo; // table cases print as their names

using topictest::annotate;
using topictest::paragraphs;
using topictest::show;

// One table row; shown and paragraphs are compared with the helpers named beside them.
struct DisplayCase {
    const char *name;
    std::string markup;
    std::string shown;      // annotate()
    std::string paragraphs; // paragraphs()
};

void PrintTo(const DisplayCase &c, std::ostream *os) { *os << c.name; }

class DisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayTest, showsAsTheMarkupSays)
{
    MemoryDocument doc;
    show(doc, GetParam().markup);
    // Rendering leaves the caret at the start with nothing selected.
    EXPECT_EQ(doc.selectionStart(), 0);
    EXPECT_EQ(doc.selectionLength(), 0);
    EXPECT_EQ(annotate(doc), GetParam().shown);
    EXPECT_EQ(paragraphs(doc), GetParam().paragraphs);
}

// Plain text gets a closing break, so "abc" shows as "abc|" with paragraphs "L L": its own line
// plus the empty one after the break. Empty markup stays empty with one paragraph. Tags match
// case-insensitively and by prefix, and no nesting is counted, so the first </B> ends bold and a
// second is shown literally. Text between the link tags is neither parsed nor entity-decoded. A
// tag without its ">" is shown as typed, and so is an entry-title number that does not parse or is
// too large.
INSTANTIATE_TEST_SUITE_P(
    Markup, DisplayTest,
    ::testing::Values(
        DisplayCase{"emptyText_staysEmpty", "", "", "L"},
        DisplayCase{"plainText_getsOneBreak", "abc", "abc|", "L L"},
        DisplayCase{"endingBreak_getsASecond", "abc<br>", "abc||", "L L L"},
        DisplayCase{"endingEmptyParagraph_staysAsIs", "abc<br><br>", "abc||", "L L L"},
        DisplayCase{"tagCase_ignored", "<b>x</B><B>y</b>", "{b}xy{}|", "L L"},
        DisplayCase{"noNestingCount", "<B>a<B>b</B>c</B>", "{b}ab{}c</B>|", "L L"},
        DisplayCase{"prefixMatchedNames", "<BIG>x</B><BRIDGE>y", "{b}x{}|y|", "L L L"},
        DisplayCase{"unclosedItalic_runsToTheEnd", "<IMG src=y>z<br>w", "{i}z|w{}|", "L L L"},
        DisplayCase{"differentTagsNest", "<B><I>x</I></B>", "{b,i}x{}|", "L L"},
        DisplayCase{"entitiesAfterTags", "a&lt;B&gt;b&NBSP;c", "a<B>b c|", "L L"},
        DisplayCase{"linkContentNotParsed", "<A HREF=\"5\">Tom &amp; <B>Jerry</A>", "{u,blue}Tom &amp; <B>Jerry{}|",
                    "L L"},
        DisplayCase{"smallAndHeadingSizes", "<SMALL>s</SMALL><H1>T</H1>x", "{-1}s{b,+2}|T|{}x|", "L L L L"},
        DisplayCase{"headingThenBreak_emptyParagraph", "<H1>T</H1><br>x", "{b,+2}T|{}|x|", "L L L L"},
        DisplayCase{"headingAfterText_newParagraph", "y<H1>T</H1>", "y{b,+2}|T{}|", "L L L"},
        DisplayCase{"headingBeforeRawBreak_noExtraBreak", "<H1>T</H1>\r\nx", "{b,+2}T{}|x|", "L L L"},
        DisplayCase{"centerBeforeBreak_centresFirst", "<CENTER>a</CENTER><br>b", "a|b|", "C L L"},
        DisplayCase{"breakInsideCenter_centresSecond", "<CENTER>a<br>b</CENTER>", "a|b|", "L C L"},
        DisplayCase{"rightAlignedExactSpelling", "<DIV ALIGN=RIGHT>r</DIV><br><DIV ALIGN=\"RIGHT\">q</DIV>",
                    "r|<DIV ALIGN=\"RIGHT\">q</DIV>|", "R L L"},
        DisplayCase{"bullets_thenPlainEmptyParagraphs", "<LI>one</LI><br><LI>two</LI><br>", "one|two||", "L* L* L L"},
        DisplayCase{"centredBullet", "<CENTER><LI>x</LI></CENTER><br>", "x||", "C* L L"},
        DisplayCase{"focusMark_isALinkInDisplay", "a<FOCUS>b", "a{u,blue}<FOCUS>{}b|", "L L"},
        DisplayCase{"unknownTagsAndStrayClosings", "<HR><DIV>x</DIV></B>", "<HR><DIV>x</DIV></B>|", "L L"},
        DisplayCase{"entryTitleWithoutHandler_showsDigits", "see <12>.", "see 12.|", "L L"},
        DisplayCase{"rawBreaksInText", "a\r\nb\nc\rd", "a|b|c|d|", "L L L L L"},
        // The renderer's own answer where the markup would lose characters:
        DisplayCase{"tagWithoutGreater_showsLiterally", "a<B b<br", "a<B b<br|", "L L"},
        DisplayCase{"breakWithoutGreater_showsLiterally", "x<BR", "x<BR|", "L L"},
        DisplayCase{"focusWithoutGreater_showsLiterally", "x<FOCUS", "x<FOCUS|", "L L"},
        DisplayCase{"greaterOutsideContent_doesNotCount", "<B>x<A</B>y>", "{b}x<A{}y>|", "L L"},
        DisplayCase{"entryTitleNotANumber_showsLiterally", "<3 b> and <3", "<3 b> and <3|", "L L"},
        DisplayCase{"entryTitleTooLarge_showsLiterally", "<99999999999>", "<99999999999>|", "L L"},
        DisplayCase{"ampersandWithoutEntity_showsLiterally", "Tom & Jerry; Co &x; &", "Tom & Jerry; Co &x; &|", "L L"},
        DisplayCase{"ampEntity", "a &amp; b &AMP;lt;", "a & b &lt;|", "L L"}),
    [](const ::testing::TestParamInfo<DisplayCase> &info) { return std::string(info.param.name); });

// The link start of 13 is the offset of "Link": "Ein " is 4 characters, "Test" brings it to 8 and
// " mit " to 13, and the length is 4.
TEST(DisplayRenderer, workedExample_textFormatsAndLink)
{
    MemoryDocument doc;
    LinkList links;
    show(doc, "Ein <B>Test</B> mit <A HREF=\"5\">Link</A><br>Ende", &links);
    // Both the <br> and the closing break become CR LF in the document text.
    EXPECT_EQ(doc.text(), "Ein Test mit Link\r\nEnde\r\n");
    EXPECT_EQ(annotate(doc), "Ein {b}Test{} mit {u,blue}Link{}|Ende|");
    EXPECT_EQ(paragraphs(doc), "L L L");
    ASSERT_EQ(links.links().size(), 1u);
    EXPECT_EQ(links.links()[0].start, 13);
    EXPECT_EQ(links.links()[0].length, 4);
    EXPECT_EQ(links.links()[0].target, "5");
}

// The target is the attribute text: after HREF=" it runs to the last quote before the ">". A bare
// <A> gives an empty target, and a FOCUS tag gives the target "1".
TEST(DisplayRenderer, linkTargets_fromAttributeText)
{
    MemoryDocument doc;
    LinkList links;
    show(doc, "<a href=\"Text\">y</a><A HREF=\"x\" class=\"k\">z</A><A>w</A><FOCUS x>", &links);
    std::vector<std::string> targets;
    for (const Link &l : links.links())
        targets.push_back(l.target);
    // Lower-case href is no HREF: the whole attribute text is the target.
    EXPECT_EQ(targets, (std::vector<std::string>{"href=\"Text\"", "x\" class=\"k", "", "1"}));
}

// targetAt takes document positions. "cd" sits at 2 and 3, so 1 and 4 fall outside the link, whose
// end is exclusive.
TEST(DisplayRenderer, linkCoversExactlyItsCharacters)
{
    MemoryDocument doc;
    LinkList links;
    show(doc, "ab<A HREF=\"7\">cd</A>", &links);
    EXPECT_EQ(links.targetAt(1), "");
    EXPECT_EQ(links.targetAt(2), "7");
    EXPECT_EQ(links.targetAt(3), "7");
    EXPECT_EQ(links.targetAt(4), "");
}

// A second render clears the document and the link list first, so neither the old bold nor the old
// link survives.
TEST(DisplayRenderer, showingAnotherEntry_clearsTextAndLinks)
{
    MemoryDocument doc;
    LinkList links;
    show(doc, "<B>old</B> <A HREF=\"x\">l</A>", &links);
    show(doc, "new", &links);
    EXPECT_EQ(annotate(doc), "new|");
    EXPECT_TRUE(links.empty());
}

TEST(DisplayRenderer, entryTitleTag_asksTheHandler)
{
    std::vector<EntryID> asked;
    // The caption arrives preset to the digits as written ("007" for <007>), while id is the
    // parsed number, 7. Whatever the handler puts into text is not shown.
    const TopicRequestProc request = [&](EntryID id, std::string &caption, std::string &text) {
        asked.push_back(id);
        EXPECT_EQ(caption, id == 12 ? "12" : "007");
        caption = id == 12 ? "<B>Title & co</B>" : " ";
        text = "ignored";
    };
    MemoryDocument doc;
    show(doc, "<I>x<12>y</I><007>", nullptr, request);
    // The caption is written as it stands: neither parsed nor decoded.
    EXPECT_EQ(annotate(doc), "{i}x<B>Title & co</B>y{} |");
    EXPECT_EQ(asked, (std::vector<EntryID>{12, 7}));
}

// The 200000 unclosed opening tags collapse into one bold run because no nesting is counted. The
// test passes only if rendering gets through that many tags.
TEST(DisplayRenderer, deepNestingAndLongTexts_doNotExhaustTheStack)
{
    std::string markup;
    for (int i = 0; i < 200000; ++i)
        markup += "<B>";
    markup += "x";
    MemoryDocument doc;
    show(doc, markup);
    EXPECT_EQ(annotate(doc), "{b}x{}|");
}

// One table row; cuts lists each reported MarkupCut as [begin,end)->paragraph, run together in
// order.
struct CutCase {
    const char *name;
    std::string markup;
    std::string cuts; // "[begin,end)->paragraph" each
};

class MarkupCutTest : public ::testing::TestWithParam<CutCase> {};

// Where an edit may cut a stored text: breaks outside every element, raw or tags.
TEST_P(MarkupCutTest, breaksOutsideEveryElement)
{
    MemoryDocument doc;
    std::vector<MarkupCut> cuts;
    // Only this last argument collects cuts; show() never passes one.
    renderTopic(GetParam().markup, topictest::kBaseFont, doc, nullptr, nullptr, &cuts);
    std::string out;
    for (const MarkupCut &c : cuts)
        out += "[" + std::to_string(c.begin) + "," + std::to_string(c.end) + ")->" + std::to_string(c.paragraph);
    EXPECT_EQ(out, GetParam().cuts);
}

// In "a<BR>b\r\nc\nd\re" the <BR> spans [1,5) and starts paragraph 1, CR LF spans [6,8), and a
// single LF or CR is one byte. A break inside an open element gives no cut, and an unclosed
// element stops all cuts after its start.
INSTANTIATE_TEST_SUITE_P(
    Cuts, MarkupCutTest,
    ::testing::Values(CutCase{"tagsAndRawBreaks", "a<BR>b\r\nc\nd\re", "[1,5)->1[6,8)->2[9,10)->3[11,12)->4"},
                      CutCase{"breakInsideElement", "<B>a<br>b</B>c", ""},
                      CutCase{"unclosedElementRunsToTheEnd", "x<br><I>a<br>b", "[1,5)->1"},
                      CutCase{"afterHeading", "<H1>T</H1><br>x", "[10,14)->2"},
                      // A raw break inside a bulleted paragraph opens another bulleted one.
                      CutCase{"rawBreakAfterBullet", "<LI>a</LI>\r\nb<br>c", "[13,17)->2"},
                      // "<b" shows as typed for want of a ">"; a cut behind it could change that.
                      CutCase{"danglingTagAfter", "a<br>b<br>c<b", "[1,5)->1[6,10)->2"},
                      CutCase{"danglingTagBefore", "a<br>c<b<br>d", "[1,5)->1"}),
    kiv::test::CaseName{});

// Entity names match in any case and need their semicolon. Decoding is a single pass, so
// "&amp;lt;" yields "&lt;". An unknown or unterminated entity and eight-bit bytes pass through
// unchanged.
TEST(Entities, decodeTable)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"&nbsp;&lt;&gt;&amp;", " <>&"},
        {"&NbSp;&LT;&Gt;", " <>"},
        {"&&lt;", "&<"},
        {"&lt", "&lt"},
        {"a&b;c", "a&b;c"},
        {"&amp;lt;", "&lt;"},
        {"x&", "x&"},
        {"\xe4&gt;\xfc", "\xe4>\xfc"},
    };
    // The input is streamed into the failure message so a failing row is named.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(decodeEntities(in), out) << in;
}

} // namespace
} // namespace kiv::core
