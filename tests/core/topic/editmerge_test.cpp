// Storing an edited entry: what the user did not touch keeps its stored bytes.

#include "core/topic/editmerge.h"

#include "core/topic/topictestutil.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>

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
