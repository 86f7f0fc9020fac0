/*
 * Checks markupToRtf against fixed RTF text. A table of markup fragments is compared inside the
 * fixed paragraph wrapper, and two further tests cover the base size and the link and entry-title
 * path. Each table row leaves out the wrapper, and the fragment test puts it around the row's
 * text.
 */
#include "core/topic/rtfrenderer.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>

namespace kiv::core {
namespace {

using kiv::test::PrintTo; // table cases print as their names

// Size 10 shows up as \fs20 in the wrapper because the size is written in half points.
constexpr CharFormat kExportFont{{}, 10, kBlack};
const std::string kBullet =
    R"({\*\pn \pnlvlblt\ilvl0\ls1\pnrnot0\pnf92\pnstart1\pnindent360\pnhang{\pntxtb \'a3}} \ls1 {)";

// One row of the fragment table; name also becomes the generated test's name.
struct RtfCase {
    const char *name;
    std::string markup;
    std::string rtf; // between "{\pard\f1\fs20{" and "}}"
};

void PrintTo(const RtfCase &c, std::ostream *os) { *os << c.name; }

class RtfTest : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfTest, fragment)
{
    // Both handlers are null, so entry-title tags come out as their digits and no link list is
    // filled.
    EXPECT_EQ(markupToRtf(GetParam().markup, kExportFont, nullptr, nullptr),
              "{\\pard\\f1\\fs20{" + GetParam().rtf + "}}");
}

INSTANTIATE_TEST_SUITE_P(
    Markup, RtfTest,
    ::testing::Values(
        RtfCase{"empty", "", ""},
        RtfCase{"bold", "<B>x</B>", "\\b x\\b0 "},
        RtfCase{"italicInBold", "<b>a<i>b</i></b>", "\\b a\\i b\\i0 \\b0 "},
        RtfCase{"lineBreak", "a<br>b", "a\\line \r\nb"},
        RtfCase{"bullet", "<LI>x</LI>", kBullet + "x}"},
        RtfCase{"contentOnlyTags", "<SMALL>s</SMALL><CENTER>c</CENTER><DIV ALIGN=RIGHT>r</DIV>", "scr"},
        RtfCase{"headingGetsBreakBeforeText", "<H1>T</H1>x", "T\r\nx"},
        RtfCase{"headingAtTheEnd", "y<H1>T</H1>", "yT"},
        RtfCase{"linkTextUnparsed", "<A HREF=\"5\">a &amp; <b></A>", "a &amp; <b>"},
        RtfCase{"focusWritesNothing", "a<FOCUS>b", "ab"},
        RtfCase{"entryTitleDigits", "<12>", "12"},
        RtfCase{"literalLess", "a < b <HR>", "a < b <HR>"},
        RtfCase{"entities", "&lt;&gt;&nbsp;&amp;", "<> &"},
        RtfCase{"eightBitAsIs", "\xe4\xf6\xfc\xdf", "\xe4\xf6\xfc\xdf"},
        RtfCase{"bracesAndBackslashEscaped", "C:\\x {y}", "C:\\\\x \\{y\\}"},
        RtfCase{"unclosedBold", "<B>x<br>", "\\b x\\line \r\n\\b0 "}),
    [](const ::testing::TestParamInfo<RtfCase> &info) { return std::string(info.param.name); });

TEST(RtfRenderer, baseSizeInHalfPoints)
{
    EXPECT_EQ(markupToRtf("x", CharFormat{{}, 12, kBlack}, nullptr, nullptr), "{\\pard\\f1\\fs24{x}}");
}

TEST(RtfRenderer, linksAndEntryTitles)
{
    LinkList links;
    links.add(0, 1, "stale");
    const TopicRequestProc request = [](EntryID id, std::string &caption, std::string &) {
        caption = "T{" + std::to_string(id) + "}";
    };
    // The list starts with a stale link, and only the new one is left afterwards: rendering
    // replaces earlier links instead of appending to them.
    const std::string rtf = markupToRtf("<3><A HREF=\"x\">k</A>", kExportFont, &links, request);
    // The braces in the handler's caption come out escaped, so the caption is written as RTF text,
    // not as RTF groups.
    EXPECT_EQ(rtf, "{\\pard\\f1\\fs20{T\\{3\\}k}}");
    ASSERT_EQ(links.links().size(), 1u);
    // The link start is an offset into the produced RTF string, here the position of the k.
    EXPECT_EQ(links.links()[0].start, static_cast<int>(rtf.find('k')));
    EXPECT_EQ(links.links()[0].length, 1);
    EXPECT_EQ(links.links()[0].target, "x");
}

} // namespace
} // namespace kiv::core
