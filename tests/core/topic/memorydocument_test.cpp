#include "core/topic/memorydocument.h"

#include "core/topic/topictestutil.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kiv::core {
namespace {

using topictest::annotate;
using topictest::paragraphs;

constexpr CharStyle kBold{true, false, false};

TEST(MemoryDocument, breaksCountTwoAndEveryLineEndBecomesOne)
{
    MemoryDocument doc;
    doc.replaceSelection("a\r\nb\nc\rd");
    EXPECT_EQ(doc.text(), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(doc.length(), 10);
    EXPECT_EQ(doc.lineCount(), 4);
    EXPECT_EQ(doc.line(0), "a");
    EXPECT_EQ(doc.line(3), "d");
    EXPECT_EQ(doc.line(4), "");
    EXPECT_EQ(doc.selectionStart(), 10);
}

TEST(MemoryDocument, selection_clampedAndKeptOffTheMiddleOfABreak)
{
    MemoryDocument doc;
    doc.replaceSelection("ab\r\ncd");
    doc.setSelection(3, 2); // from between CR and LF
    EXPECT_EQ(doc.selectionStart(), 2);
    EXPECT_EQ(doc.selectionLength(), 3);
    doc.setSelection(-5, 100);
    EXPECT_EQ(doc.selectionStart(), 0);
    EXPECT_EQ(doc.selectionLength(), 6);
    doc.setSelection(4, -1);
    EXPECT_EQ(doc.selectionLength(), 0);
}

TEST(MemoryDocument, selectionFormat_readsTheRunItself)
{
    MemoryDocument doc;
    appendRun(doc, "ab", 10, {}, kBlack);
    appendRun(doc, "c", 12, kBold, kRed);
    appendRun(doc, "\r\n", 10, kBold, kBlack);

    doc.setSelection(0, 2);
    SelectionFormat f = doc.selectionFormat();
    EXPECT_TRUE(f.boldUniform && f.sizeUniform && f.colorUniform);
    EXPECT_FALSE(f.format.style.bold);

    doc.setSelection(1, 2);
    f = doc.selectionFormat();
    EXPECT_FALSE(f.boldUniform);
    EXPECT_FALSE(f.sizeUniform);
    EXPECT_FALSE(f.colorUniform);
    EXPECT_TRUE(f.italicUniform && f.underlineUniform);

    // An empty selection reads the character at the caret: here the paragraph mark.
    doc.setSelection(3, 0);
    EXPECT_TRUE(doc.selectionFormat().format.style.bold);
    EXPECT_EQ(doc.selectionFormat().format.size, 10);
    doc.setSelection(5, 0);
    EXPECT_TRUE(doc.selectionFormat().format.style.bold);
}

TEST(MemoryDocument, editsInTheMiddle_keepFormatsAndParagraphs)
{
    MemoryDocument doc;
    appendRun(doc, "one\r\ntwo\r\nthree", 10, {}, kBlack);
    doc.setSelection(5, 0);
    doc.setParagraphAlignment(Alignment::Center);
    doc.setSelection(4, 6); // "two" with both breaks around it... from LF snaps to CR
    EXPECT_EQ(doc.selectionStart(), 3);
    doc.setSelection(5, 3);
    doc.setSelectionStyle(kBold);
    EXPECT_EQ(annotate(doc), "one|{b}two{}|three");

    // Typing inside a bold run continues it; new paragraphs copy the paragraph they split.
    doc.setSelection(6, 0);
    doc.replaceSelection("X\r\nY");
    EXPECT_EQ(annotate(doc), "one|{b}tX|Ywo{}|three");
    EXPECT_EQ(paragraphs(doc), "L C C L");

    // Deleting across breaks merges into the first paragraph, which keeps its format.
    doc.setSelection(2, 8);
    doc.replaceSelection("");
    EXPECT_EQ(annotate(doc), "on{b}wo{}|three");
    EXPECT_EQ(paragraphs(doc), "L L");

    // From a paragraph's start, the paragraphs deleted whole go; the one holding the end stays.
    doc.setSelection(doc.length(), 0);
    doc.replaceSelection("\r\nx");
    doc.setParagraphAlignment(Alignment::Right);
    EXPECT_EQ(paragraphs(doc), "L L R");
    doc.setSelection(0, 13); // "onwo", "three", both breaks, nothing of "x"
    doc.replaceSelection("");
    EXPECT_EQ(doc.text(), "x");
    EXPECT_EQ(paragraphs(doc), "R");

    doc.setSelection(0, doc.length());
    doc.replaceSelection("");
    EXPECT_EQ(doc.text(), "");
    EXPECT_EQ(doc.lineCount(), 1);
}

TEST(MemoryDocument, paragraphAttributes_coverEverySelectedParagraph)
{
    MemoryDocument doc;
    doc.replaceSelection("a\r\nb\r\nc");
    doc.setSelection(0, 3); // "a" and its break only
    doc.setParagraphNumbering(Numbering::Bullet);
    EXPECT_EQ(paragraphs(doc), "L* L L");
    doc.setSelection(1, 6);
    doc.setParagraphAlignment(Alignment::Right);
    EXPECT_EQ(paragraphs(doc), "R* R R");
    doc.clear();
    EXPECT_EQ(paragraphs(doc), "L");
}

TEST(MemoryDocument, formatOfEmptyDocument_isTheDefault)
{
    MemoryDocument doc(CharFormat{kBold, 14, kBlue});
    EXPECT_EQ(doc.selectionFormat().format, (CharFormat{kBold, 14, kBlue}));
    doc.replaceSelection("x");
    EXPECT_EQ(doc.formatAt(0), (CharFormat{kBold, 14, kBlue}));
}

} // namespace
} // namespace kiv::core

namespace kiv::core {
namespace {

// The run search doubles and halves its selection; it must land where a walk character by
// character would, and never inside a paragraph break.
TEST(UniformRunEnd, matchesAWalkOverEveryCharacter)
{
    std::uint64_t seed = 99;
    auto next = [&](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
    };
    for (int round = 0; round < 300; ++round) {
        MemoryDocument doc;
        for (int r = next(20); r > 0; --r) {
            const std::string text = next(4) == 0 ? std::string("\r\n") : std::string(1 + next(40), 'x');
            appendRun(doc, text, 10 + next(2), CharStyle{next(2) == 0, false, false}, next(3) == 0 ? kRed : kBlack);
        }
        for (const AttributeMask mask : {AttributeMask{}, AttributeMask{true, true, true, true, false}}) {
            for (int start = 0; start < doc.length(); start = uniformRunEnd(doc, start, doc.length(), mask)) {
                const CharFormat first = doc.formatAt(start);
                int expected = start + 1;
                while (expected < doc.length()) {
                    const CharFormat f = doc.formatAt(expected);
                    if (f.style != first.style || f.size != first.size || (mask.color && !(f.color == first.color)))
                        break;
                    ++expected;
                }
                ASSERT_EQ(uniformRunEnd(doc, start, doc.length(), mask), expected) << "round " << round;
                // The probing every widget gets agrees with the document's own walk, also when
                // the limit cuts the run.
                ASSERT_EQ(doc.RichText::runEnd(start, doc.length(), mask), expected) << "round " << round;
                const int cut = start + 1 + next(expected - start + 3);
                if (cut <= doc.length() && doc.text()[cut - 1] != '\r') {
                    ASSERT_EQ(doc.RichText::runEnd(start, cut, mask), std::min(cut, expected)) << "round " << round;
                }
            }
        }
    }
}

} // namespace
} // namespace kiv::core
