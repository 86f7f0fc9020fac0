// Storing an edited entry: what the user did not touch keeps its stored bytes.

#include "core/topic/editmerge.h"

#include "core/topic/markupgenerator.h"
#include "core/topic/topictestutil.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {
namespace {

using kiv::test::PrintTo; // table cases print as their names

using topictest::show;

// Entry 12 is "Paris"; the display shows its title for the tag "<12>".
void titles(EntryID id, std::string &caption, std::string &)
{
    if (id == 12)
        caption = "Paris";
}

// Shows `stored` as the panel does, replaces `removed` characters at `offset` of the display
// (a break counts two) with `typed`, and returns what is stored then.
std::string storeAfterEdit(const std::string &stored, int offset, int removed, const std::string &typed)
{
    MemoryDocument doc;
    LinkList links;
    show(doc, stored, &links, titles);
    doc.setSelection(offset, removed);
    doc.replaceSelection(typed);
    const std::string edited = richTextToMarkup(doc, topictest::kBaseFont.size, &links);
    return mergeEdit(stored, edited, titles);
}

struct EditCase {
    const char *name;
    std::string stored;
    int offset;
    int removed;
    std::string typed;
    std::string expected;
};

class EditKeepsTheRest : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditKeepsTheRest, onlyTheEditChangesTheStoredText)
{
    const EditCase &c = GetParam();
    EXPECT_EQ(storeAfterEdit(c.stored, c.offset, c.removed, c.typed), c.expected);
}

const EditCase kEndings[] = {
    // The display ends "abc<br>" and "abc<br><br>" alike with two breaks; the stored end decides.
    {"oneFinalBreak", "abc<br>", 2, 0, "X", "abXc<br>"},
    {"oneFinalBreakCapitals", "abc<BR>", 2, 0, "X", "abXc<BR>"},
    {"noFinalBreak", "abc", 2, 0, "X", "abXc"},
    {"twoFinalBreaks", "abc<br><br>", 2, 0, "X", "abXc<br><br>"},
    {"threeFinalBreaks", "abc<br><br><br>", 2, 0, "X", "abXc<br><br><br>"},
    {"boldBeforeFinalBreak", "<B>abc</B><BR>", 2, 0, "X", "<B>abXc</B><BR>"},
    {"rawFinalBreak", "abc\r\n", 2, 0, "X", "abXc\r\n"},
    // Empty paragraphs the user adds or removes at the end are stored as typed.
    {"emptyParagraphAdded", "abc<br>", 7, 0, "\r\n", "abc<br><br><br>"},
    {"emptyParagraphAddedCapitals", "abc<BR>", 7, 0, "\r\n", "abc<BR><br><br>"},
    {"emptyParagraphRemoved", "abc<br>", 5, 2, "", "abc"},
    {"breakTypedAfterText", "abc", 3, 0, "\r\n", "abc<br><br>"},
    {"everythingDeleted", "abc<br>", 0, 7, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Endings, EditKeepsTheRest, ::testing::ValuesIn(kEndings), kiv::test::CaseName{});

const EditCase kSpellings[] = {
    {"capitalBreaksAround", "a<BR>bcd<BR>e<BR>", 5, 0, "X", "a<BR>bcXd<BR>e<BR>"},
    {"rawBreaksAround", "abc\r\ndef\r\n", 7, 0, "X", "abc\r\ndeXf\r\n"},
    {"lowerCaseTagsAround", "<b>Fett</b><BR>mitte<BR><i>x</i><BR>", 8, 0, "X", "<b>Fett</b><BR>miXtte<BR><i>x</i><BR>"},
    {"entryTitleTagBefore", "<12> liegt<BR>an der Seine", 16, 0, "X", "<12> liegt<BR>an Xder Seine"},
    {"entityBefore", "a&nbsp;b<br>cd", 6, 0, "X", "a&nbsp;b<br>cXd"},
    {"lastParagraph", "a<BR>bcd", 4, 0, "X", "a<BR>bXcd"},
    {"firstParagraph", "abc<BR>d<BR>", 1, 0, "X", "aXbc<BR>d<BR>"},
    {"headingBefore", "<H1>Titel</H1>Text<BR>", 9, 0, "X", "<H1>Titel</H1>TeXxt<BR>"},
    {"paragraphJoined", "ab<BR>cd<BR>ef<BR>", 6, 2, "", "ab<BR>cdef<BR>"},
    {"paragraphSplit", "ab<BR>cd<BR>ef<BR>", 5, 0, "\r\n", "ab<BR>c<br>d<BR>ef<BR>"},
};
INSTANTIATE_TEST_SUITE_P(Spellings, EditKeepsTheRest, ::testing::ValuesIn(kSpellings), kiv::test::CaseName{});

TEST(MergeEdit, nothingShownChanged_keepsTheStoredText)
{
    const std::string stored = "<b>a</b><BR>b&nbsp;c\r\n<12><Br>";
    MemoryDocument doc;
    LinkList links;
    show(doc, stored, &links, titles);
    EXPECT_EQ(mergeEdit(stored, richTextToMarkup(doc, 10, &links), titles), stored);
}

} // namespace
} // namespace kiv::core

namespace kiv::core {
namespace {

using topictest::randomMarkup;
using topictest::Rng;

std::string cutList(const std::vector<MarkupCut> &cuts)
{
    std::string out = "\ncuts:";
    for (const MarkupCut &c : cuts)
        out += " [" + std::to_string(c.begin) + "," + std::to_string(c.end) + ")->" + std::to_string(c.paragraph);
    return out;
}

// Breaks outside every element, in the spellings stored texts use.
constexpr std::array<std::string_view, 8> kBreaks = {"<BR>", "<br>", "<Br>", "\r\n", "\n", "\r", "<BRIDGE>",
                                                     "<br clear=all>"};

// Generated texts of several paragraphs, one character typed into one of them: the stored text
// shows as the edit does, and every other paragraph keeps its stored bytes, breaks included.
TEST(GeneratedEdit, typingInOneParagraph_keepsEveryOtherParagraphsBytes)
{
    Rng rng(5);
    int checked = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string stored;
        for (std::size_t s = 1 + rng.below(5); s > 0; --s) {
            stored += randomMarkup(rng).substr(0, 40);
            if (s > 1 || rng.below(2) == 0)
                stored += rng.pick(kBreaks);
        }
        std::vector<MarkupCut> cuts;
        MemoryDocument doc;
        LinkList links;
        renderTopic(stored, topictest::kBaseFont, doc, &links, titles, &cuts);

        // A place after a character of the paragraph, outside every link.
        const int paragraph = static_cast<int>(rng.below(static_cast<std::size_t>(doc.lineCount())));
        const int length = static_cast<int>(doc.line(paragraph).size());
        if (length == 0)
            continue;
        const int at = doc.lineStart(paragraph) + 1 + static_cast<int>(rng.below(static_cast<std::size_t>(length)));
        if (doc.formatAt(at - 1).style.underline || (at < doc.length() && doc.formatAt(at).style.underline))
            continue;
        doc.setSelection(at, 0);
        doc.replaceSelection("Q");
        links.shift(at, 1);
        std::vector<std::size_t> editedEnds;
        const std::string edited = richTextToMarkup(doc, 10, &links, &editedEnds);
        const std::string result = mergeEdit(stored, edited, titles);
        const auto context = [&] {
            return "stored: " + ::testing::PrintToString(stored) + "\nedited: " + ::testing::PrintToString(edited)
                   + "\nresult: " + ::testing::PrintToString(result) + "\nparagraph " + std::to_string(paragraph) + cutList(cuts);
        };

        ASSERT_EQ(topictest::roundTrip(result, titles), topictest::roundTrip(edited, titles)) << context();
        std::size_t keptBefore = 0;
        std::size_t keptAfter = cuts.size();
        for (std::size_t c = 0; c < cuts.size(); ++c) {
            if (cuts[c].paragraph <= paragraph)
                keptBefore = cuts[c].end;
            else if (keptAfter == cuts.size())
                keptAfter = c;
        }
        ASSERT_TRUE(result.starts_with(std::string_view(stored).substr(0, keptBefore))) << context();
        if (keptAfter < cuts.size()) {
            // A break tag keeps its spelling too, unless the paragraph before it is written as a
            // heading, which brings its own break, or follows one. Then the spelling of the next
            // break may give way as well. (A raw line break gives the paragraph it opens the
            // format of the one before, which an edit may change.)
            const MarkupCut &cut = cuts[keptAfter];
            const std::string_view written =
                std::string_view(edited).substr(0, editedEnds[static_cast<std::size_t>(cut.paragraph) - 1]);
            const bool rawBreak = stored[cut.begin] == '\r' || stored[cut.begin] == '\n';
            if (written.ends_with("<br>") && !written.ends_with("</H1><br>") && !rawBreak) {
                ASSERT_TRUE(result.ends_with(std::string_view(stored).substr(cut.begin))) << context();
            } else if (!written.ends_with("</H1>") || keptAfter + 1 == cuts.size()) {
                ASSERT_TRUE(result.ends_with(std::string_view(stored).substr(cut.end))) << context();
            } else {
                ASSERT_TRUE(result.ends_with(std::string_view(stored).substr(cuts[keptAfter + 1].end))) << context();
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 1000);
}


// Any edit, anywhere: deleting, typing breaks, joining paragraphs. What is stored shows as the
// edit does.
TEST(GeneratedEdit, anyEdit_storesWhatTheUserSees)
{
    constexpr std::array<std::string_view, 6> kTyped = {"", "Q", "\r\n", "a\r\nb", "\r\n\r\n", "<B>"};
    Rng rng(6);
    for (int i = 0; i < 3000; ++i) {
        std::string stored;
        for (std::size_t s = 1 + rng.below(4); s > 0; --s) {
            stored += randomMarkup(rng).substr(0, 30);
            if (s > 1 || rng.below(2) == 0)
                stored += rng.pick(kBreaks);
        }
        MemoryDocument doc;
        LinkList links;
        topictest::show(doc, stored, &links, titles);
        const int at = static_cast<int>(rng.below(static_cast<std::size_t>(doc.length()) + 1));
        const int removed = static_cast<int>(rng.below(static_cast<std::size_t>(doc.length() - at) + 1) % 4);
        doc.setSelection(at, removed);
        const std::string_view typed = rng.pick(kTyped);
        doc.replaceSelection(typed);
        links.shift(at, static_cast<int>(typed.size()) - removed);
        const std::string edited = richTextToMarkup(doc, 10, &links);
        const std::string result = mergeEdit(stored, edited, titles);
        ASSERT_EQ(topictest::roundTrip(result, titles), topictest::roundTrip(edited, titles))
            << "stored: " << ::testing::PrintToString(stored) << "\nedited: " << ::testing::PrintToString(edited)
            << "\nresult: " << ::testing::PrintToString(result);
    }
}

} // namespace
} // namespace kiv::core
