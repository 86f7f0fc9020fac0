/*
 * Checks that QTextDocumentAdapter, a core::RichText view of a QTextDocument, reports exactly what
 * core::MemoryDocument reports for the same input. Positions are compared as offsets where each
 * paragraph break counts as the two characters CR LF. The snapshot helper reads a document only
 * through the RichText interface: one single-character selection per offset for character formats,
 * and one caret per line for paragraph formats. The fixed tests pin down how offsets, lists,
 * alignment and held-back runs map onto Qt blocks. The other tests render fixed markup, random
 * markup or random edit sequences into both documents and require equal snapshots, equal run ends,
 * equal links and equal converted markup.
 */
#include "app/topic/qtextdocumentadapter.h"

#include "app/topic/qtcodec.h"
#include "core/topic/markupconverter.h"
#include "core/topic/markupgenerator.h"
#include "core/topic/memorydocument.h"
#include "core/topic/topicrenderer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::app {
namespace {

using core::Alignment;
using core::CharFormat;
using core::CharStyle;
using core::Numbering;
using core::ParagraphFormat;

// Default run format for rendering: default style, size 10, black, matching the 10-point default
// font the fixture gives the QTextDocument.
constexpr CharFormat kBaseFont{{}, 10, core::kBlack};

// Everything the interface can tell about a document, read through the interface only.
struct Snapshot {
    std::string text;
    std::vector<CharFormat> formats; // per character, breaks included
    std::vector<ParagraphFormat> paragraphs;

    bool operator==(const Snapshot &) const = default;
};

// Found by gtest through argument-dependent lookup, so failed snapshot comparisons print readably.
// Styles print as the letters b, i and u before size and blue component, and paragraphs as their
// alignment number with "*" for bullets.
void PrintTo(const Snapshot &s, std::ostream *os)
{
    *os << ::testing::PrintToString(s.text) << " formats";
    for (const CharFormat &f : s.formats)
        *os << ' ' << (f.style.bold ? "b" : "") << (f.style.italic ? "i" : "") << (f.style.underline ? "u" : "")
            << f.size << '/' << int(f.color.blue);
    *os << " paragraphs";
    for (const ParagraphFormat &p : s.paragraphs)
        *os << ' ' << int(p.alignment) << (p.numbering == Numbering::Bullet ? "*" : "");
}

// Uses setSelection, so it moves the document's selection. Each character is read as a
// one-character selection, which also covers the CR and LF of every break.
Snapshot snapshot(core::RichText &doc)
{
    Snapshot s;
    s.text = doc.text();
    for (int i = 0; i < doc.length(); ++i) {
        doc.setSelection(i, 1);
        s.formats.push_back(doc.selectionFormat().format);
    }
    int start = 0;
    for (int line = 0; line < doc.lineCount(); ++line) {
        doc.setSelection(start, 0);
        s.paragraphs.push_back(doc.paragraphFormat());
        // Skips the line's text and its CR LF pair to reach the next line's first offset.
        start += static_cast<int>(doc.line(line).size()) + 2;
    }
    return s;
}

// Linear congruential generator with a fixed seed, so every run replays the same edit sequence.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    int below(int n)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        // Uses the upper bits of the state, which vary more than the low ones; n must be positive,
        // or the modulo divides by zero.
        return static_cast<int>((m_state >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t m_state;
};

class AdapterTest : public ::testing::Test {
protected:
    // Sets a 10-point default font so that unformatted Qt text reads back with the same size as
    // kBaseFont and the memory document.
    AdapterTest()
    {
        QFont font = qdoc.defaultFont();
        font.setPointSize(10);
        qdoc.setDefaultFont(font);
    }

    QTextDocument qdoc;
    QTextDocumentAdapter adapter{&qdoc};
    core::MemoryDocument memory;
};

// Offsets: a0 b1 CR2 LF3 c4 d5 CR6 LF7 CR8 LF9 e10, so 11 in all. Qt positions count one separator
// per block, so "c" is offset 4 and position 3, and "e" is offset 10 and position 7.
TEST_F(AdapterTest, offsetsCountABreakAsTwo)
{
    adapter.replaceSelection("ab\r\ncd\r\n\r\ne");
    adapter.flush();
    EXPECT_EQ(qdoc.blockCount(), 4);
    EXPECT_EQ(adapter.length(), 11);
    EXPECT_EQ(adapter.text(), "ab\r\ncd\r\n\r\ne");
    EXPECT_EQ(adapter.toPosition(4), 3);
    EXPECT_EQ(adapter.toPosition(3), 2); // between CR and LF: the end of "ab"
    EXPECT_EQ(adapter.toPosition(10), 7);
    EXPECT_EQ(adapter.toOffset(3), 4);
    EXPECT_EQ(adapter.toOffset(7), 10);
    // Offsets 3 to 6. The start falls between CR and LF, so it is reported at the break's start,
    // offset 2. The end stays at 6, which gives length 4.
    adapter.setSelection(3, 3);
    EXPECT_EQ(adapter.selectionStart(), 2);
    EXPECT_EQ(adapter.selectionLength(), 4);
    EXPECT_EQ(adapter.lineCount(), 4);
    EXPECT_EQ(adapter.line(1), "cd");
    EXPECT_EQ(adapter.line(2), "");
}

// Separate LI items, even when one is centred, must share one disc-style QTextList. Alignment must
// live in the block format, and a right-aligned DIV gets no list and no indent.
TEST_F(AdapterTest, bulletsAreOneListAndAlignmentIsTheBlockFormat)
{
    core::renderTopic("<CENTER><LI>x</LI></CENTER><br><LI>y</LI><br><DIV ALIGN=RIGHT>z</DIV><br>", kBaseFont,
                      adapter, nullptr, nullptr);
    ASSERT_EQ(qdoc.blockCount(), 5);
    const QTextBlock x = qdoc.findBlockByNumber(0);
    const QTextBlock y = qdoc.findBlockByNumber(1);
    const QTextBlock z = qdoc.findBlockByNumber(2);
    EXPECT_TRUE(x.blockFormat().alignment() & Qt::AlignHCenter);
    ASSERT_NE(x.textList(), nullptr);
    EXPECT_EQ(x.textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_EQ(y.textList(), x.textList());
    EXPECT_EQ(z.textList(), nullptr);
    EXPECT_TRUE(z.blockFormat().alignment() & Qt::AlignRight);
    EXPECT_EQ(z.blockFormat().indent(), 0);
    EXPECT_EQ(qdoc.findBlockByNumber(3).textList(), nullptr);
}

TEST_F(AdapterTest, heldBackTextReachesTheDocument)
{
    // The run may be buffered inside the adapter; flush() must push it into the QTextDocument
    // before Qt is queried. Position 2 lies inside the run, so its format must be bold, 12 points
    // and pure red.
    core::appendRun(adapter, "fett\xe4", 12, CharStyle{true, false, false}, core::kRed);
    adapter.flush();
    ASSERT_EQ(qdoc.toPlainText(), toQString("fett\xe4"));
    QTextCursor c(&qdoc);
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().fontPointSize(), 12);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

// The fixed markups cover empty input, links, headings, lists, alignment, nested styles, bare CR
// and LF, escaped entities and non-ASCII bytes.
TEST_F(AdapterTest, showsEntriesLikeTheMemoryDocument)
{
    const std::vector<std::string> markups = {
        "",
        "abc",
        "Ein <B>Test</B> mit <A HREF=\"5\">Link</A><br>Ende",
        "<SMALL>s</SMALL><H1>T</H1>x<br><H1>U</H1><br>y<H1>V</H1>",
        "<CENTER>a<br>b</CENTER><br><LI>one</LI><br><LI>two</LI><br><br><DIV ALIGN=RIGHT>r</DIV>",
        "<B>a<br><br></B><I>c\r\nd\re\n</I><FOCUS>&lt;B&gt; &amp; <12>",
        "<A HREF=\"x.txt\">t<br>u</A>\xe4\x80\x81<B><I>bi</I></B><br><br>",
    };
    for (const std::string &markup : markups) {
        core::LinkList memoryLinks;
        core::LinkList adapterLinks;
        core::renderTopic(markup, kBaseFont, memory, &memoryLinks, nullptr);
        // The adapter is rendered inside a Qt edit block, so grouped Qt edits must give the same
        // result as plain ones.
        QTextCursor(&qdoc).beginEditBlock();
        core::renderTopic(markup, kBaseFont, adapter, &adapterLinks, nullptr);
        QTextCursor(&qdoc).endEditBlock();
        EXPECT_EQ(snapshot(adapter), snapshot(memory)) << markup;
        ASSERT_EQ(adapterLinks.links().size(), memoryLinks.links().size()) << markup;
        for (std::size_t i = 0; i < memoryLinks.links().size(); ++i) {
            EXPECT_EQ(adapterLinks.links()[i].start, memoryLinks.links()[i].start) << markup;
            EXPECT_EQ(adapterLinks.links()[i].length, memoryLinks.links()[i].length) << markup;
        }
        // Converting each document back to markup must give the same string, with each document's
        // own link list.
        EXPECT_EQ(core::richTextToMarkup(adapter, 10, &adapterLinks), core::richTextToMarkup(memory, 10, &memoryLinks))
            << markup;
        // After rendering, the selection must sit at the end of the text.
        EXPECT_EQ(adapter.selectionStart(), adapter.length());
    }
}

TEST_F(AdapterTest, generatedMarkup_showsAndConvertsLikeTheMemoryDocument)
{
    topictest::Rng rng(11);
    // Same comparison over 3000 generated markups, adding a check of run ends at every position
    // where a run stops.
    for (int i = 0; i < 3000; ++i) {
        const std::string markup = topictest::randomMarkup(rng);
        core::LinkList memoryLinks;
        core::LinkList adapterLinks;
        core::renderTopic(markup, kBaseFont, memory, &memoryLinks, nullptr);
        core::renderTopic(markup, kBaseFont, adapter, &adapterLinks, nullptr);
        ASSERT_EQ(snapshot(adapter), snapshot(memory)) << ::testing::PrintToString(markup);
        // Runs read paragraph by paragraph (the adapter walks its fragments) and across breaks.
        const std::string text = memory.text();
        // Walks each paragraph separately, with end at the next CR or at the text's end. The
        // condition "<=" also visits an empty last paragraph. Once no CR is left, from moves past
        // size() and the loop stops.
        for (std::size_t from = 0; from <= text.size();) {
            const int end = static_cast<int>(std::min(text.find('\r', from), text.size()));
            for (int pos = static_cast<int>(from); pos < end;) {
                const int runEnd = memory.runEnd(pos, end, core::AttributeMask{});
                ASSERT_EQ(adapter.runEnd(pos, end, core::AttributeMask{}), runEnd) << ::testing::PrintToString(markup);
                pos = runEnd;
            }
            from = static_cast<std::size_t>(end) + 2;
        }
        // Same walk over the whole text, so runs may cross breaks.
        for (int pos = 0; pos < memory.length();) {
            const int runEnd = memory.runEnd(pos, memory.length(), core::AttributeMask{});
            ASSERT_EQ(adapter.runEnd(pos, memory.length(), core::AttributeMask{}), runEnd)
                << ::testing::PrintToString(markup);
            pos = runEnd;
        }
        ASSERT_EQ(core::richTextToMarkup(adapter, 10, &adapterLinks), core::richTextToMarkup(memory, 10, &memoryLinks))
            << ::testing::PrintToString(markup);
    }
}

// The same edits, anywhere in the text, leave both documents alike.
TEST_F(AdapterTest, editsAnywhereMatchTheMemoryDocument)
{
    // Insert texts include a bare CR, lone LFs, a trailing CR after a non-ASCII byte, and the
    // empty string, which turns a replace into a plain deletion.
    constexpr std::array<const char *, 7> kTexts = {"x", "ab", "\r\n", "a\r\nb", "\n\n", "\xfc\r", ""};
    Rng rng(5);
    for (int round = 0; round < 200; ++round) {
        adapter.clear();
        memory.clear();
        for (int step = 0; step < 25; ++step) {
            const int len = memory.length();
            // start ranges from -1 to len and count from -1 to 4, so selections before, past or
            // backwards from the text are exercised as well.
            const int start = rng.below(len + 2) - 1;
            const int count = rng.below(6) - 1;
            // Operations 0 and 1 both replace text, so text edits come twice as often as each
            // format change.
            const int op = rng.below(6);
            // Both documents get the same selection and the same operation, adapter first.
            for (core::RichText *doc : {static_cast<core::RichText *>(&adapter), static_cast<core::RichText *>(&memory)}) {
                doc->setSelection(start, count);
                switch (op) {
                case 0:
                case 1:
                    doc->replaceSelection(kTexts[static_cast<std::size_t>(round + step) % kTexts.size()]);
                    break;
                case 2:
                    doc->setSelectionStyle(CharStyle{step % 2 == 0, step % 3 == 0, step % 5 == 0});
                    break;
                case 3:
                    doc->setSelectionSize(8 + step % 5);
                    doc->setSelectionColor(step % 2 ? core::kBlue : core::kBlack);
                    break;
                case 4:
                    doc->setParagraphAlignment(static_cast<Alignment>(step % 3));
                    break;
                default:
                    doc->setParagraphNumbering(static_cast<Numbering>(step % 2));
                    break;
                }
            }
            // Selections are checked first, because the snapshot moves them.
            ASSERT_EQ(adapter.selectionStart(), memory.selectionStart()) << "round " << round << " step " << step;
            ASSERT_EQ(adapter.selectionLength(), memory.selectionLength());
            ASSERT_EQ(snapshot(adapter), snapshot(memory)) << "round " << round << " step " << step;
        }
    }
}

} // namespace
} // namespace kiv::app
