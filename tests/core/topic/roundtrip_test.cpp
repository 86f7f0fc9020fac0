// Generated texts through render and convert: no crash, no lost characters, and a text that
// stops changing after two round trips.

#include "core/topic/markupconverter.h"
#include "core/topic/markupgenerator.h"
#include "core/topic/markupparser.h"
#include "core/topic/rtfrenderer.h"
#include "core/topic/topictestutil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {
namespace {

using topictest::randomMarkup;
using topictest::Rng;
using topictest::roundTrip;
using topictest::show;

// A "<" the user typed that begins a tag name or a number: the next display reads it as markup.
bool holdsTypedTag(const std::string &shown)
{
    for (std::size_t i = shown.find('<'); i != std::string::npos; i = shown.find('<', i + 1)) {
        if (startsTagName(shown, i + 1) || (i + 1 < shown.size() && shown[i + 1] >= '0' && shown[i + 1] <= '9'))
            return true;
    }
    return false;
}

std::string shownText(const std::string &markup)
{
    MemoryDocument doc;
    show(doc, markup);
    return doc.text();
}

TEST(GeneratedMarkup, tenThousandTexts_renderAndConvertWithoutFault)
{
    Rng rng(1);
    for (int i = 0; i < 10000; ++i) {
        const std::string markup = randomMarkup(rng);
        MemoryDocument doc;
        LinkList links;
        show(doc, markup, &links);
        for (const Link &l : links.links()) {
            ASSERT_GE(l.start, 0) << markup;
            ASSERT_LE(l.start + l.length, doc.length()) << markup;
        }
        const std::string text = doc.text();
        ASSERT_TRUE(text.empty() || text.ends_with("\r\n")) << markup;
        const std::string converted = richTextToMarkup(doc, 10, &links);
        ASSERT_TRUE(converted.empty() || converted.ends_with("<br>")) << markup;
        const std::string rtf = markupToRtf(markup, topictest::kBaseFont, nullptr, nullptr);
        ASSERT_TRUE(rtf.starts_with("{\\pard\\f1\\fs20{") && rtf.ends_with("}}")) << markup;
    }
}

// Typed tags take effect at the next display, which may format text anew (an empty paragraph
// inside a typed "<B>" gets a bold mark); those texts need more rounds and are left out here.
TEST(GeneratedMarkup, stableAfterTwoRoundTrips)
{
    Rng rng(2);
    int checked = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string markup = randomMarkup(rng);
        if (holdsTypedTag(shownText(markup)))
            continue;
        ++checked;
        const std::string once = roundTrip(markup);
        const std::string twice = roundTrip(once);
        ASSERT_EQ(roundTrip(twice), twice)
            << "markup: " << ::testing::PrintToString(markup) << "\nonce: " << ::testing::PrintToString(once);
    }
    EXPECT_GT(checked, 2000);
}

// Whatever the display shows is shown again after converting, unless it holds a typed tag.
TEST(GeneratedMarkup, displayedCharactersSurviveConverting)
{
    Rng rng(3);
    int checked = 0;
    for (int i = 0; i < 10000; ++i) {
        const std::string markup = randomMarkup(rng);
        MemoryDocument first;
        LinkList links;
        show(first, markup, &links);
        const std::string shown = first.text();
        if (holdsTypedTag(shown))
            continue;
        ++checked;
        MemoryDocument second;
        show(second, richTextToMarkup(first, 10, &links));
        const std::string again = second.text();
        ASSERT_TRUE(again == shown || again == shown + "\r\n") << "markup: " << ::testing::PrintToString(markup);
    }
    EXPECT_GT(checked, 2000);
}

// Displays as a user could make them: typed text with "&", ";" and "<" that opens no tag,
// bold, italic, underline, sizes, colours, hand-made and derived links, paragraph formats.
TEST(GeneratedDisplay, convertingLosesNoCharacterAndNoStyle)
{
    // With ">" typed, a "<" that begins a tag name would be a typed tag; so a text gets either
    // ">" and closing tags, or unfinished tags.
    constexpr std::array<std::string_view, 25> kWithGreater = {
        "a", "b", " ", "&", ";", "lt", "gt", "amp", "nbsp", "&lt;", "&amp;", "&NBSP;", "< ", "<=", ">", "\xe4",
        "http://", "\r\n", "x&gt;", "</B>", "</i>", "</LI>", "</CENTER>", "</DIV>", "<<="};
    constexpr std::array<std::string_view, 25> kWithoutGreater = {
        "a", "b", " ", "&", ";", "lt", "amp", "&lt;", "&AMP;", "< ", "<B", "<br", "<3", "<12", "<LI", "<a href",
        "<H1", "<FOCUS", "\xe4", "mailto:", "\r\n", "<", "<CENTER", "<i", "x"};
    constexpr std::array<std::string_view, 5> kTargets = {"x.txt", "3d.doc", "12", "http://h", "C:\\a b"};
    Rng rng(4);
    for (int i = 0; i < 3000; ++i) {
        MemoryDocument doc;
        LinkList links;
        const bool withGreater = rng.below(2) == 0;
        const std::size_t runs = rng.below(12);
        for (std::size_t r = 0; r < runs; ++r) {
            std::string text;
            for (std::size_t t = 1 + rng.below(4); t > 0; --t)
                text += withGreater ? rng.pick(kWithGreater) : rng.pick(kWithoutGreater);
            const CharStyle style{rng.below(3) == 0, rng.below(3) == 0, rng.below(6) == 0};
            const int size = 9 + static_cast<int>(rng.below(3));
            if (rng.below(5) == 0 && text.find('\r') == std::string::npos)
                appendLink(doc, text, rng.pick(kTargets), size, style, &links);
            else
                appendRun(doc, text, size, style, rng.below(4) == 0 ? kRed : kBlack);
        }
        for (int p = 0; p < doc.lineCount(); ++p) {
            doc.setSelection(doc.lineStart(p), 0);
            doc.setParagraphAlignment(static_cast<Alignment>(rng.below(3)));
            doc.setParagraphNumbering(static_cast<Numbering>(rng.below(2)));
        }

        const std::string original = doc.text();
        const std::string markup = richTextToMarkup(doc, 10, &links);
        MemoryDocument again;
        show(again, markup);
        const std::string text = again.text();
        ASSERT_TRUE(text == original || text == original + "\r\n")
            << "markup: " << markup << "\noriginal: " << original << "\nagain: " << text;
        for (int c = 0; c < doc.length(); ++c) {
            if (original[c] == '\r' || original[c] == '\n')
                continue;
            const CharStyle before = doc.formatAt(c).style;
            const CharStyle after = again.formatAt(c).style;
            ASSERT_EQ(before.bold, after.bold) << markup << " at " << c;
            ASSERT_EQ(before.italic, after.italic) << markup << " at " << c;
        }
        // Paragraphs that end with a break keep their alignment and bullet, unless they hold
        // nothing that could carry them (an empty paragraph, or only a link).
        for (int p = 0; p + 1 < doc.lineCount(); ++p) {
            if (doc.line(p).empty())
                continue;
            doc.setSelection(doc.lineStart(p), doc.line(p).size());
            if (doc.selectionFormat().format.style.underline && doc.selectionFormat().underlineUniform)
                continue;
            doc.setSelection(doc.lineStart(p), 0);
            again.setSelection(again.lineStart(p), 0);
            ASSERT_EQ(doc.paragraphFormat(), again.paragraphFormat()) << markup << " paragraph " << p;
        }
    }
}

} // namespace
} // namespace kiv::core
