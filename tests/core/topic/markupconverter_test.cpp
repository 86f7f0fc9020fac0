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

constexpr CharStyle kPlain{};
constexpr CharStyle kBold{true, false, false};
constexpr CharStyle kUnderline{false, false, true};
constexpr CharStyle kBoldItalicUnderline{true, true, true};

// Builds a display the way the user or the renderer would, run by run.
class ConverterTest : public ::testing::Test {
protected:
    void run(const std::string &text, CharStyle style = kPlain, Color color = kBlack, int size = 10)
    {
        appendRun(doc, text, size, style, color);
    }
    void link(const std::string &text, const std::string &target, CharStyle style = kPlain)
    {
        appendLink(doc, text, target, 10, style, &links);
    }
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

TEST_F(ConverterTest, workedExample_dropsEntryLinkKeepsAddedBreak)
{
    show(doc, "Ein <B>Test</B> mit <A HREF=\"5\">Link</A><br>Ende", &links);
    EXPECT_EQ(convert(), "Ein <B>Test</B> mit Link<br>Ende<br>");
    EXPECT_EQ(doc.selectionStart(), doc.length());
    EXPECT_EQ(doc.selectionLength(), 0);
}

TEST_F(ConverterTest, singleBoldCharacter_isItsOwnRun)
{
    run("a");
    run("b", kBold);
    run("c\r\n");
    EXPECT_EQ(convert(), "a<B>b</B>c<br>");
}

TEST_F(ConverterTest, handMadeLink_wrappedInsideBoldAndItalic)
{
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
    link("Big", "99999999999");
    EXPECT_EQ(convert(), "<A HREF=\"3d.doc\">Plan</A> <A HREF=\"99999999999\">Big</A>");
}

TEST_F(ConverterTest, underlineWithoutLink_andSearchMarks_keepOnlyBold)
{
    run("u", kUnderline);
    run("hit", CharStyle{true, false, true}, kRed);
    EXPECT_EQ(convert(), "u<B>hit</B>");
}

TEST_F(ConverterTest, paragraphWrappers)
{
    run("x\r\ny\r\n\r\n\r\nend");
    paragraph(0, Alignment::Center, Numbering::Bullet);
    paragraph(3, Alignment::Right);
    paragraph(doc.length(), Alignment::Center, Numbering::Bullet);
    EXPECT_EQ(convert(), "<CENTER><LI>x</LI></CENTER><br><DIV ALIGN=RIGHT>y</DIV><br><br><br>end");
}

TEST_F(ConverterTest, emptyParagraphWithBoldMark)
{
    run("a\r\n");
    run("\r\n", kBold);
    EXPECT_EQ(convert(), "a<br><B></B><br>");
}

TEST_F(ConverterTest, sizeEndsARunButIsNotWritten)
{
    run("a", kBold, kBlack, 12);
    run("b", kBold, kBlack, 9);
    run("c", kBold, kBlue);
    EXPECT_EQ(convert(), "<B>a</B><B>b</B><B>c</B>");
}

TEST_F(ConverterTest, emptyText) { EXPECT_EQ(convert(), ""); }

TEST_F(ConverterTest, typedText_showsAsTyped)
{
    // Tags stay tags; what the display would read as an entity is written so that it is not.
    run("<B> &lt;x&GT; &amp; & &nbsp &x; ");
    link("&lt;", "a.txt");
    EXPECT_EQ(convert(), "<B> &amp;lt;x&amp;GT; &amp;amp; & &nbsp &x; <A HREF=\"a.txt\">&lt;</A>");
}

TEST_F(ConverterTest, lessThanThatWouldSwallowText_isEscaped)
{
    // "<B x" has no ">" of its own: written raw, the ">" of the next tag would close it.
    run("<B x ");
    run("y", kBold);
    run(" a</B>b", kBold); // would close the bold element early
    run("<HR> <= <");      // shows literally anyway
    EXPECT_EQ(convert(), "&lt;B x <B>y a&lt;/B>b</B><HR> <= <");
}

TEST_F(ConverterTest, formattedParagraphEndingWithLink_keepsItsFormat)
{
    run("see ");
    link("plan", "plan.doc");
    run("\r\n");
    paragraph(0, Alignment::Center, Numbering::Bullet);
    // The display gives a paragraph its format after plain text that ends an element; the
    // elements therefore close before the link.
    const std::string markup = convert();
    EXPECT_EQ(markup, "<CENTER><LI>see </LI></CENTER><A HREF=\"plan.doc\">plan</A><br>");
    MemoryDocument again;
    show(again, markup);
    EXPECT_EQ(topictest::paragraphs(again), "C* L L");
}

TEST_F(ConverterTest, linkThatCannotBeWritten_keepsItsText)
{
    link("a</a>b", "x.txt", kBold);
    run(" ");
    link("c", "t>u");
    run(" ");
    link("</B>", "y.txt", kBold);
    EXPECT_EQ(convert(), "<B>a</a>b</B> c <B>&lt;/B></B>");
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
    EXPECT_EQ(roundTrip(GetParam().markup), GetParam().converted);
}

INSTANTIATE_TEST_SUITE_P(
    Markup, RoundTripTest,
    ::testing::Values(
        RoundTripCase{"empty", "", ""},
        RoundTripCase{"runsRegrouped", "<B>a</B><B>b</B>", "<B>ab</B><br>"},
        RoundTripCase{"entitiesBecomeCharacters", "&nbsp;x&gt;", " x><br>"},
        RoundTripCase{"literalTagsComeBack", "<HR>", "<HR><br>"},
        RoundTripCase{"sizesLost_headingKeepsBold", "<SMALL>s</SMALL><H1>T</H1>x", "s<br><B>T</B><br>x<br>"},
        RoundTripCase{"finalBreakStable", "abc<br><br>", "abc<br><br>"},
        RoundTripCase{"paragraphElements",
                      "<CENTER>c</CENTER><br><LI>b</LI><br><DIV ALIGN=RIGHT>r</DIV><br><br>",
                      "<CENTER>c</CENTER><br><LI>b</LI><br><DIV ALIGN=RIGHT>r</DIV><br><br>"},
        RoundTripCase{"handMadeLinkKept", "<I><B><A HREF=\"Text\">t</A></B></I><br><br>",
                      "<I><B><A HREF=\"Text\">t</A></B></I><br><br>"},
        RoundTripCase{"escapedAmpersandStable", "&amp;lt; &amp;amp;<br><br>", "&amp;lt; &amp;amp;<br><br>"},
        RoundTripCase{"typedLessThanKept", "a &lt;= b<br><br>", "a <= b<br><br>"}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv::core
