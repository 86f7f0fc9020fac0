/*
 * Exercises richTextToMarkup, which turns a MemoryDocument and its LinkList into topic markup. The
 * fixture builds displays run by run with appendRun and appendLink and sets paragraph formats
 * through the caret. Other tests first render markup with show and check that the conversion
 * writes it back. The table cases check that typed text is escaped so it shows unchanged, and that
 * render-then-convert gives stable markup.
 */
#include "core/topic/markupconverter.h"

#include "core/topic/topictestutil.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiv::core {
namespace {

using kiv::test::PrintTo; // table cases print as their names

using topictest::roundTrip;
using topictest::show;

// The CharStyle fields are bold, italic and underline, in that order.
constexpr CharStyle kPlain{};
constexpr CharStyle kBold{true, false, false};
constexpr CharStyle kUnderline{false, false, true};
constexpr CharStyle kBoldItalicUnderline{true, true, true};

// Builds a display the way the user or the renderer would, run by run.
class ConverterTest : public ::testing::Test {
protected:
    // The default size 10 equals the base size that convert passes, so plain runs get no size
    // markup.
    void run(const std::string &text, CharStyle style = kPlain, Color color = kBlack, int size = 10)
    {
        appendRun(doc, text, size, style, color);
    }
    void link(const std::string &text, const std::string &target, CharStyle style = kPlain)
    {
        appendLink(doc, text, target, 10, style, &links);
    }
    // Alignment and numbering apply to the paragraph that holds the caret, so an offset anywhere
    // inside a paragraph selects it.
    void paragraph(int offset, Alignment alignment, Numbering numbering = Numbering::None)
    {
        doc.setSelection(offset, 0);
        doc.setParagraphAlignment(alignment);
        doc.setParagraphNumbering(numbering);
    }
    std::string convert() { return richTextToMarkup(doc, 10, &links); }

    MemoryDocument doc;
    LinkList links;
};

// The entry link "5" comes back as plain text. Afterwards the caret sits at the end with nothing
// selected.
TEST_F(ConverterTest, workedExample_dropsEntryLinkAndTheDisplaysFinalBreak)
{
    show(doc, "Ein <B>Test</B> mit <A HREF=\"5\">Link</A><br>Ende", &links);
    EXPECT_EQ(convert(), "Ein <B>Test</B> mit Link<br>Ende");
    EXPECT_EQ(doc.selectionStart(), doc.length());
    EXPECT_EQ(doc.selectionLength(), 0);
}

TEST_F(ConverterTest, singleBoldCharacter_isItsOwnRun)
{
    run("a");
    run("b", kBold);
    // The break that ends the last run writes no <br>.
    run("c\r\n");
    EXPECT_EQ(convert(), "a<B>b</B>c");
}

TEST_F(ConverterTest, handMadeLink_wrappedInsideBoldAndItalic)
{
    // Bold, italic and underline on a link nest as I, then B, then A. The underline shows through
    // the link, not through a tag of its own.
    link("t", "Text", kBoldItalicUnderline);
    EXPECT_EQ(convert(), "<I><B><A HREF=\"Text\">t</A></B></I>");
}

TEST_F(ConverterTest, derivedLinks_becomePlainText)
{
    link("Paris", "12");
    run(" ");
    link("http://a.de", "file.txt");
    run(" ");
    link("mailto:x@y", "z");
    EXPECT_EQ(convert(), "Paris http://a.de mailto:x@y");
}

TEST_F(ConverterTest, fileNameStartingWithDigit_staysALink)
{
    link("Plan", "3d.doc");
    run(" ");
    // "99999999999" is beyond int range, so entryTarget rejects it and the link stays.
    link("Big", "99999999999");
    EXPECT_EQ(convert(), "<A HREF=\"3d.doc\">Plan</A> <A HREF=\"99999999999\">Big</A>");
}

TEST_F(ConverterTest, underlineWithoutLink_andSearchMarks_keepOnlyBold)
{
    run("u", kUnderline);
    // Underline outside a link and the red colour are both dropped; only the bold is written.
    run("hit", CharStyle{true, false, true}, kRed);
    EXPECT_EQ(convert(), "u<B>hit</B>");
}

TEST_F(ConverterTest, paragraphWrappers)
{
    // The offsets are x 0, y 3 and "end" 10..12, so the paragraph calls hit paragraphs 0, 1 and 4.
    // Alignment wraps the LI element, not the other way round.
    run("x\r\ny\r\n\r\n\r\nend");
    paragraph(0, Alignment::Center, Numbering::Bullet);
    paragraph(3, Alignment::Right);
    paragraph(doc.length(), Alignment::Center, Numbering::Bullet);
    // A last paragraph without a break keeps its format too.
    EXPECT_EQ(convert(), "<CENTER><LI>x</LI></CENTER><br><DIV ALIGN=RIGHT>y</DIV><br><br><br><CENTER><LI>end</LI></CENTER>");
}

TEST_F(ConverterTest, emptyParagraphs)
{
    // An empty paragraph's mark shows nothing, so its bold is not written; its bullet and
    // alignment show and are.
    run("a\r\n");
    run("\r\n", kBold);
    run("\r\n\r\n");
    // The text has nine characters, so offset 7 lies in the fourth paragraph. That gives "R*" at
    // index 3; the fifth paragraph follows the final break.
    paragraph(doc.length() - 2, Alignment::Right, Numbering::Bullet);
    const std::string markup = convert();
    EXPECT_EQ(markup, "a<br><br><br><DIV ALIGN=RIGHT><LI><A></A></LI></DIV><br>");
    MemoryDocument again;
    show(again, markup);
    EXPECT_EQ(again.text(), doc.text());
    EXPECT_EQ(topictest::paragraphs(again), "L L L R* L");
}

TEST_F(ConverterTest, sizes_smallWrittenOthersOnlyEndARun)
{
    // Only size 9, below the base, gets a tag (SMALL). Sizes 12 and 11 and the blue colour write
    // nothing.
    run("a", kBold, kBlack, 12);
    run("b", kBold, kBlack, 9);
    run("c", kBold, kBlue);
    run("d", kBold, kBlack, 11);
    EXPECT_EQ(convert(), "<B>a</B><B><SMALL>b</SMALL></B><B>cd</B>");
}

TEST_F(ConverterTest, headingParagraphs)
{
    run("T", kBold, kBlack, 12);
    run("i", CharStyle{true, true, false}, kBlack, 12);
    run("\r\n", kBold, kBlack, 12);
    run("x\r\n");
    run("C", kBold, kBlack, 12);
    run("\r\n");
    run("Z", kBold, kBlack, 12);
    run("\r\n");
    // Offset 7 is "C", so its paragraph is centred. Each bold size-12 paragraph becomes H1 even
    // when its break is plain, and italic inside a heading is still written as I.
    paragraph(7, Alignment::Center);
    const std::string markup = convert();
    // A heading brings its own break when text follows; inside a paragraph element it cannot.
    EXPECT_EQ(markup, "<H1>T<I>i</I></H1>x<br><CENTER><H1>C</H1></CENTER><br><H1>Z</H1>");
    MemoryDocument again;
    show(again, markup);
    EXPECT_EQ(topictest::annotate(again), topictest::annotate(doc));
    EXPECT_EQ(topictest::paragraphs(again), "L L C L L");
}

TEST_F(ConverterTest, emptyText) { EXPECT_EQ(convert(), ""); }

// Holds what the user typed and the markup expected for it, before the link that follows.
struct TypedCase {
    const char *name;
    std::string typed;
    std::string markup;
};

// Lets gtest print a case by its name instead of its strings.
void PrintTo(const TypedCase &c, std::ostream *os) { *os << c.name; }

class TypedTextTest : public ::testing::TestWithParam<TypedCase> {};

// Whatever the user types shows as typed at the next display; link texts are not parsed and
// stay as they are.
TEST_P(TypedTextTest, showsAsTyped)
{
    MemoryDocument doc;
    LinkList links;
    appendRun(doc, GetParam().typed, 10, {}, kBlack);
    // The link text holds markup-like characters. The expected result writes it unescaped inside
    // A.
    appendLink(doc, "<B>&lt;", "a.txt", 10, {}, &links);
    appendRun(doc, "\r\n", 10, {}, kBlack);
    const std::string markup = richTextToMarkup(doc, 10, &links);
    // Only a "<" and an "&" that could be read as markup are escaped; ">" is written as it is.
    EXPECT_EQ(markup, GetParam().markup + "<A HREF=\"a.txt\"><B>&lt;</A>");
    MemoryDocument again;
    LinkList againLinks;
    show(again, markup, &againLinks);
    EXPECT_EQ(again.text(), doc.text());
    // Rendering the markup again must give the same characters and styles.
    EXPECT_EQ(topictest::annotate(again), topictest::annotate(doc));
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedTextTest,
    ::testing::Values(TypedCase{"tagsAndAmpersand", "a<b & c>d", "a&lt;b &amp; c>d"},
                      TypedCase{"boldTag", "<B>x", "&lt;B>x"},
                      TypedCase{"entities", "&lt;x&GT; &amp; &nbsp &x; ", "&amp;lt;x&amp;GT; &amp;amp; &amp;nbsp &amp;x; "},
                      TypedCase{"unfinishedTagsAndClosings", "<B x </B> <HR> <= <", "&lt;B x &lt;/B> &lt;HR> &lt;= &lt;"},
                      TypedCase{"entryTitleAndFocus", "<12> <FOCUS>", "&lt;12> &lt;FOCUS>"}),
    [](const ::testing::TestParamInfo<TypedCase> &info) { return std::string(info.param.name); });

TEST_F(ConverterTest, formattedParagraphEndingWithLink_keepsItsFormat)
{
    run("see ");
    link("plan", "plan.doc");
    run("\r\n");
    paragraph(0, Alignment::Center, Numbering::Bullet);
    const std::string markup = convert();
    EXPECT_EQ(markup, "<CENTER><LI>see <A HREF=\"plan.doc\">plan</A></LI></CENTER>");
    MemoryDocument again;
    show(again, markup);
    EXPECT_EQ(topictest::paragraphs(again), "C* L");
}

TEST_F(ConverterTest, linkThatCannotBeWritten_keepsItsText)
{
    // A link whose text holds a closing tag of an element around it, or whose target holds ">", is
    // written as escaped plain text. It keeps its bold.
    link("a</a>b", "x.txt", kBold);
    run(" ");
    link("c", "t>u");
    run(" ");
    link("</B>", "y.txt", kBold);
    EXPECT_EQ(convert(), "<B>a&lt;/a>b</B> c <B>&lt;/B></B>");
}

TEST_F(ConverterTest, neighbouringLinksOfOneLook_stayApart)
{
    link("a", "x.txt");
    link("b", "y.txt");
    // Neighbouring links of the same look become separate A elements. The entry link "7" becomes
    // plain text.
    link("c", "7");
    EXPECT_EQ(convert(), "<A HREF=\"x.txt\">a</A><A HREF=\"y.txt\">b</A>c");
}

struct RoundTripCase {
    const char *name;
    std::string markup;
    std::string converted;
};

void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.name; }

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTripTest, renderThenConvert)
{
    // roundTrip renders the markup and converts the display back.
    EXPECT_EQ(roundTrip(GetParam().markup), GetParam().converted);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"empty", "", ""},
        RoundTripCase{"runsRegrouped", "<B>a</B><B>b</B>", "<B>ab</B>"},
        RoundTripCase{"entitiesBecomeCharacters", "&nbsp;x&gt;", " x>"},
        RoundTripCase{"literalTagsComeBackEscaped", "<HR>", "&lt;HR>"},
        RoundTripCase{"smallAndHeadingKept", "<SMALL>s</SMALL><H1>T</H1>x", "<SMALL>s</SMALL><br><H1>T</H1>x"},
        RoundTripCase{"headingAtTheEnd", "y<H1>T</H1>", "y<br><H1>T</H1>"},
        RoundTripCase{"headingThenEmptyParagraph", "<H1>T</H1><br>x", "<H1>T</H1><br>x"},
        RoundTripCase{"bulletEndingWithLink", "<LI>siehe <A HREF=\"12\">Fischer</A></LI><br>x",
                      "<LI>siehe Fischer</LI><br>x"},
        RoundTripCase{"alignmentEndingWithTitleFocusOrLess", "<CENTER>a <12></CENTER><br><DIV ALIGN=RIGHT>b <FOCUS></DIV><br><LI>c <</LI>",
                      "<CENTER>a 12</CENTER><br><DIV ALIGN=RIGHT>b &lt;FOCUS></DIV><br><LI>c &lt;</LI>"},
        RoundTripCase{"storedPlainTextUnchanged", "abc", "abc"},
        RoundTripCase{"finalBreakStable", "abc<br><br>", "abc<br><br>"},
        RoundTripCase{"paragraphElements",
                      "<CENTER>c</CENTER><br><LI>b</LI><br><DIV ALIGN=RIGHT>r</DIV><br><br>",
                      "<CENTER>c</CENTER><br><LI>b</LI><br><DIV ALIGN=RIGHT>r</DIV><br><br>"},
        RoundTripCase{"handMadeLinkKept", "<I><B><A HREF=\"Text\">t</A></B></I><br><br>",
                      "<I><B><A HREF=\"Text\">t</A></B></I><br><br>"},
        RoundTripCase{"escapedAmpersandStable", "&amp;lt; &amp;amp;<br><br>", "&amp;lt; &amp;amp;<br><br>"},
        RoundTripCase{"typedLessThanKept", "a &lt;= b<br><br>", "a &lt;= b<br><br>"}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv::core
