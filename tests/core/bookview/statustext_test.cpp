/*
 * Tests the status-bar texts. `statusTextForLink` turns a link that is an entry number into "book
 * -> title" and shows any other link as it is. It returns the previous text when the number names
 * no entry. `entryPositionText` numbers an entry from one.
 */
#include "core/bookview/statustext.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using namespace kiv::core;

struct HoverCase {
    const char *name;
    const char *hyperlink;
    const char *shown; // with "vorher" shown before
};

class StatusTextForLink : public ::testing::TestWithParam<HoverCase> {
protected:
    // Two books, each with "Paris" then "Rom", go into the lexicon. The second book's "Rom" is
    // marked deleted so that a link to a deleted entry can be tried.
    StatusTextForLink()
    {
        // The name literal is split in two so the hex escape ends before "en"; otherwise 'e' would
        // be read as one more hex digit.
        for (const char *name : {"Atlas", "Stra\xDF" "en"}) {
            auto book = std::make_unique<Book>();
            book->name = name;
            for (const char *title : {"Paris", "Rom"}) {
                auto entry = std::make_unique<Entry>();
                entry->title = title;
                (void)book->addEntry(std::move(entry));
            }
            m_lexicon.addBook(std::move(book));
        }
        m_lexicon.book(1)->entryAt(1)->deleted = true;
    }

    Lexicon m_lexicon;
};

TEST_P(StatusTextForLink, showsWhereTheLinkLeads)
{
    // The third argument is the text shown before; a link that finds nothing must give it back
    // unchanged.
    EXPECT_EQ(statusTextForLink(m_lexicon, GetParam().hyperlink, "vorher"), GetParam().shown);
}

// Numbers split as book × 65536 + place counted from one. "65537" is the second book's first entry
// and "65538" its deleted second entry. "3", "131073", "0" and a number too large name no entry
// and keep the previous text. A trailing blank, or letters after a leading digit, make the link
// plain text, shown as is.
INSTANTIATE_TEST_SUITE_P(
    Hover, StatusTextForLink,
    ::testing::Values(HoverCase{"noLinkEmpties", "", ""},
                      HoverCase{"entryOfFirstBook", "1", "Atlas -> Paris"},
                      HoverCase{"entryOfOtherBook", "65537", "Stra\xDF" "en -> Paris"},
                      // A deleted entry still exists until the program ends.
                      HoverCase{"deletedEntry", "65538", "Stra\xDF" "en -> Rom"},
                      HoverCase{"webAddress", "http://x.de/a", "http://x.de/a"},
                      HoverCase{"mailAddress", "mailto:a@x.de", "mailto:a@x.de"},
                      HoverCase{"filePath", "c:\\texte\\a.doc", "c:\\texte\\a.doc"},
                      HoverCase{"fileNameBeginningWithDigit", "3d-plan.pdf", "3d-plan.pdf"},
                      HoverCase{"numberWithTrailingBlank", "1 ", "1 "},
                      HoverCase{"noSuchEntryKeepsPrevious", "3", "vorher"},
                      HoverCase{"noSuchBookKeepsPrevious", "131073", "vorher"},
                      HoverCase{"zeroKeepsPrevious", "0", "vorher"},
                      HoverCase{"hugeNumberKeepsPrevious", "99999999999999999999", "vorher"}),
    [](const ::testing::TestParamInfo<HoverCase> &info) { return std::string(info.param.name); });

TEST(EntryPositionText, countsFromOne)
{
    EXPECT_EQ(entryPositionText(3, 10), "Eintrag 3 von 10");
}

} // namespace
