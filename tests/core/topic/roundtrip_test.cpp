// Generated texts through render and convert: no crash, nothing the user sees changes, and
// converting is stable.

#include "core/topic/markupconverter.h"
#include "core/topic/markupgenerator.h"
#include "core/topic/markupparser.h"
#include "core/topic/rtfrenderer.h"
#include "core/topic/topictestutil.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct Display {
    MemoryDocument doc;
    LinkList links;
};

// The links a conversion keeps: those to files and addresses the user made by hand. Entry links
// and address texts are left to the display; a link whose text holds the closing tag of an
// element around it cannot be written and may come back as plain text.
enum class Kept { NoLink, Yes, No, Maybe };

Kept linkKept(const Display &d, int offset)
{
    for (const Link &l : d.links.links()) {
        if (l.start > offset || offset >= l.start + l.length)
            continue;
        // A link over several paragraphs is written per paragraph.
        const std::string all = d.doc.text();
        const std::size_t lineStart = all.rfind('\n', static_cast<std::size_t>(offset));
        const std::size_t from = std::max<std::size_t>(l.start, lineStart == std::string::npos ? 0 : lineStart + 1);
        const std::size_t to = std::min<std::size_t>(l.start + l.length, all.find('\r', static_cast<std::size_t>(offset)));
        const std::string text = all.substr(from, to - from);
        if (l.target.empty() || entryTarget(l.target) || text.starts_with("http://") || text.starts_with("mailto:"))
            return Kept::No;
        return text.find("</") == std::string::npos ? Kept::Yes : Kept::Maybe;
    }
    return Kept::NoLink;
}

// Render, convert, render again: the user sees what was there before, character by character,
// paragraph by paragraph; and converting that again changes nothing.
TEST(GeneratedMarkup, renderConvertRender_showsTheSame)
{
    Rng rng(2);
    for (int i = 0; i < 20000; ++i) {
        const std::string markup = randomMarkup(rng);
        Display first;
        show(first.doc, markup, &first.links);
        const std::string converted = richTextToMarkup(first.doc, 10, &first.links);
        Display second;
        show(second.doc, converted, &second.links);
        const auto context = [&] {
            return "markup: " + ::testing::PrintToString(markup) + "\nconverted: " + ::testing::PrintToString(converted);
        };

        const std::string text = first.doc.text();
        ASSERT_EQ(second.doc.text(), text) << context();
        for (int c = 0; c < first.doc.length(); ++c) {
            if (text[c] == '\r' || text[c] == '\n')
                continue;
            const CharStyle before = first.doc.formatAt(c).style;
            const CharStyle after = second.doc.formatAt(c).style;
            ASSERT_EQ(before.bold, after.bold) << context() << " at " << c;
            ASSERT_EQ(before.italic, after.italic) << context() << " at " << c;
            const std::string target = first.links.targetAt(c);
            const std::string targetAgain = second.links.targetAt(c);
            switch (linkKept(first, c)) {
            case Kept::Yes:
                ASSERT_EQ(targetAgain, target) << context() << " at " << c;
                ASSERT_EQ(before.underline, after.underline) << context() << " at " << c;
                break;
            case Kept::NoLink:
                ASSERT_EQ(targetAgain, "") << context() << " at " << c;
                ASSERT_EQ(before.underline, after.underline) << context() << " at " << c;
                break;
            case Kept::No:
                ASSERT_EQ(targetAgain, "") << context() << " at " << c;
                ASSERT_FALSE(after.underline) << context() << " at " << c;
                break;
            case Kept::Maybe:
                ASSERT_TRUE(targetAgain.empty() || targetAgain == target) << context() << " at " << c;
                ASSERT_EQ(!targetAgain.empty(), after.underline) << context() << " at " << c;
                break;
            }
        }
        // The empty paragraph after the final break is the display's own.
        for (int p = 0; p + 1 < first.doc.lineCount(); ++p) {
            first.doc.setSelection(first.doc.lineStart(p), 0);
            second.doc.setSelection(second.doc.lineStart(p), 0);
            ASSERT_EQ(first.doc.paragraphFormat(), second.doc.paragraphFormat()) << context() << " paragraph " << p;
        }
        ASSERT_EQ(richTextToMarkup(second.doc, 10, &second.links), converted) << context();
    }
}

// An entry edited once is stored as it was, when it holds only what the converter writes.
TEST(GeneratedMarkup, convertedMarkupIsAFixedPoint)
{
    Rng rng(3);
    for (int i = 0; i < 5000; ++i) {
        const std::string once = roundTrip(randomMarkup(rng));
        ASSERT_EQ(roundTrip(once), once);
    }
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
            // Small text stays small; a size only a heading has is kept with its paragraph.
            ASSERT_EQ(doc.formatAt(c).size == 9, again.formatAt(c).size == 9) << markup << " at " << c;
        }
        // Every paragraph keeps its alignment and bullet; the last one only when it holds text
        // (an empty one after the final break is the display's own).
        for (int p = 0; p < doc.lineCount(); ++p) {
            if (p + 1 == doc.lineCount() && doc.line(p).empty())
                continue;
            doc.setSelection(doc.lineStart(p), 0);
            again.setSelection(again.lineStart(p), 0);
            ASSERT_EQ(doc.paragraphFormat(), again.paragraphFormat()) << markup << " paragraph " << p;
        }
    }
}

} // namespace
} // namespace kiv::core
