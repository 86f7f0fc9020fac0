#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using namespace kiv::core;

Book &addBook(Lexicon &lexicon, const std::string &name, const std::vector<std::string> &titles)
{
    auto book = std::make_unique<Book>();
    book->name = name;
    for (const std::string &title : titles) {
        auto entry = book->makeEntry();
        entry->title = title;
        EXPECT_TRUE(book->addEntry(std::move(entry)).ok());
    }
    return lexicon.addBook(std::move(book));
}

void indexAll(Lexicon &lexicon)
{
    while (!lexicon.indexingDone())
        lexicon.indexStep();
}

// One book whose entries link among themselves. Entry IDs are positions + 1.
class AutoLinkOneBook : public ::testing::Test {
protected:
    AutoLinkOneBook()
        : m_book(addBook(m_lexicon, "Welt",
                         {"Paris", "Seine", "Text", "Jean-Paul", "New York", "M\xFCller", "Eigen", "lt", "\xC4pfel"}))
    {
        indexAll(m_lexicon);
    }

    Lexicon m_lexicon;
    Book &m_book;
};

struct LinkCase {
    const char *name;
    const char *text;
    const char *shown;
    EntryID id = 7; // the entry being shown, "Eigen"
};

class AutoLinkCases : public AutoLinkOneBook, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AutoLinkCases, buildsDisplayText)
{
    const LinkCase &c = GetParam();
    EXPECT_EQ(autoLink(m_lexicon, m_book, c.id, c.text), c.shown);
    // The plain lookups give the same text as the linker's index.
    AutoLinker plain(AutoLinker::IndexUse::Never);
    EXPECT_EQ(plain.link(m_lexicon, m_book, c.id, c.text), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Text, AutoLinkCases,
    ::testing::Values(
        LinkCase{"workedExample", "Paris liegt an der <B>Seine</B>.",
                 "<A HREF=\"1\">Paris</A> liegt an der <B><A HREF=\"2\">Seine</A></B>."},
        LinkCase{"entryNeverLinksToItself", "Paris liegt an der <B>Seine</B>.",
                 "Paris liegt an der <B><A HREF=\"2\">Seine</A></B>.", 1},
        LinkCase{"caseOfAsciiLettersIgnored_wholeWordsOnly", "paris PARIS Parisian Paris2 Paris-Nord",
                 "<A HREF=\"1\">paris</A> <A HREF=\"1\">PARIS</A> Parisian Paris2 Paris-Nord"},
        LinkCase{"umlautsMatchExactly", "M\xFCller m\xFCller M\xDCLLER \xC4pfel \xE4pfel",
                 "<A HREF=\"6\">M\xFCller</A> <A HREF=\"6\">m\xFCller</A> M\xDCLLER <A HREF=\"9\">\xC4pfel</A> "
                 "\xE4pfel"},
        LinkCase{"hyphenatedTitleIsOneWord_titleWithBlankNever", "Jean-Paul in New York",
                 "<A HREF=\"4\">Jean-Paul</A> in New York"},
        LinkCase{"euroSignEndsWord_byte129DoesNot", "Paris\x80 Paris\x81",
                 "<A HREF=\"1\">Paris</A>\x80 Paris\x81"},
        LinkCase{"tagNamesAndAttributesNeverLinked", "<B class=Text>Text</B><IMG src=Paris>",
                 "<B class=Text><A HREF=\"3\">Text</A></B><IMG src=Paris>"},
        LinkCase{"afterLineBreakTag", "a<br>Paris", "a<br><A HREF=\"1\">Paris</A>"},
        LinkCase{"strayLessThanHidesWordsUpToGreaterThan", "a < Paris > Seine",
                 "a < Paris > <A HREF=\"2\">Seine</A>"},
        LinkCase{"webAddressKeepsTrailingComma", "siehe http://example.com/Paris, und",
                 "siehe <A HREF=\"http://example.com/Paris,\">http://example.com/Paris,</A> und"},
        LinkCase{"webAddressInParentheses", "(http://x.de/a) Paris",
                 "(<A HREF=\"http://x.de/a)\">http://x.de/a)</A> <A HREF=\"1\">Paris</A>"},
        LinkCase{"webAddressEndsAtTag", "http://x.de<br>", "<A HREF=\"http://x.de\">http://x.de</A><br>"},
        LinkCase{"mailAddressAtStart", "mailto:info@x.de Paris",
                 "<A HREF=\"mailto:info@x.de\">mailto:info@x.de</A> <A HREF=\"1\">Paris</A>"},
        LinkCase{"capitalSchemeHttpsAndMidWordNotAddresses", "HTTP://x.de https://x.de xhttp://x.de/Paris",
                 "HTTP://x.de https://x.de xhttp://x.de/<A HREF=\"1\">Paris</A>"},
        LinkCase{"addressInsideTagNotLinked", "<IMG src=http://x.de/a.png>",
                 "<IMG src=http://x.de/a.png>"},
        // Links of the stored text (made with the insert-link dialog) are copied as they stand.
        LinkCase{"storedLinkContentUntouched", "<A HREF=\"c:\\a.doc\">Paris und Seine</A> Paris",
                 "<A HREF=\"c:\\a.doc\">Paris und Seine</A> <A HREF=\"1\">Paris</A>"},
        LinkCase{"storedLinkAnyCase", "<a href=\"Text\">Paris</A> <A HREF=\"x\">Seine</a>.",
                 "<a href=\"Text\">Paris</A> <A HREF=\"x\">Seine</a>."},
        LinkCase{"storedLinkWithAddressInside", "<A HREF=\"x\">http://x.de Paris</A>",
                 "<A HREF=\"x\">http://x.de Paris</A>"},
        LinkCase{"storedLinkWithoutEndRunsToEnd", "Seine <A HREF=\"x\">Paris <B>Text</B>",
                 "<A HREF=\"2\">Seine</A> <A HREF=\"x\">Paris <B>Text</B>"},
        // The markup reads every tag whose name begins with "A" as a link.
        LinkCase{"storedLinkLongerTagName", "<ABBR>Paris</A>Seine", "<ABBR>Paris</A><A HREF=\"2\">Seine</A>"},
        LinkCase{"storedLinkWithoutGreaterThan", "Paris <A HREF=x", "<A HREF=\"1\">Paris</A> <A HREF=x"},
        LinkCase{"entityNamesStayIntact", "&lt;Paris&gt; lt &LT;",
                 "&lt;<A HREF=\"1\">Paris</A>&gt; <A HREF=\"8\">lt</A> &LT;"},
        LinkCase{"emptyText", "", ""},
        LinkCase{"onlyDelimiters", "  ,.<>;&", "  ,.<>;&"}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

TEST_F(AutoLinkOneBook, displayOfDisplayedText_addsNoNestedLinks)
{
    // The display text itself, fed back in (as if it had been stored with its links), stays as it is.
    const std::string once = autoLink(m_lexicon, m_book, 7, "Paris liegt an der <B>Seine</B>, http://x.de");
    EXPECT_EQ(autoLink(m_lexicon, m_book, 7, once), once);
}

TEST_F(AutoLinkOneBook, titleNotIndexedYet_staysPlain)
{
    // An emptied term table stays empty until the indexer comes round again.
    m_book.invalidateTerms();
    EXPECT_EQ(autoLink(m_lexicon, m_book, 7, "Paris"), "Paris");
    m_book.indexRange(0, 99);
    EXPECT_EQ(autoLink(m_lexicon, m_book, 7, "Paris"), "<A HREF=\"1\">Paris</A>");
}

// Link options across books. Slot 0 "Andere": Berlin (1), Paris (2). Slot 1, the current book:
// Paris (65537), Rom (65538). Slot 2 "Dritte": Berlin (131073), Wien (131074).
struct OptionsCase {
    const char *name;
    bool linkIntra;
    bool linkOut;
    bool currentLinkIn;
    bool otherLinkIn; // of "Andere"
    const char *word;
    EntryID target; // 0: not linked
};

class AutoLinkOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(AutoLinkOptions, choosesBookByLinkOptions)
{
    const OptionsCase &c = GetParam();
    Lexicon lexicon;
    Book &other = addBook(lexicon, "Andere", {"Berlin", "Paris"});
    Book &current = addBook(lexicon, "Aktuell", {"Paris", "Rom", "Eigen"});
    addBook(lexicon, "Dritte", {"Berlin", "Wien"});
    indexAll(lexicon);
    current.linkIntra = c.linkIntra;
    current.linkOut = c.linkOut;
    current.linkIn = c.currentLinkIn;
    other.linkIn = c.otherLinkIn;

    const std::string expected =
        c.target ? "<A HREF=\"" + std::to_string(c.target) + "\">" + c.word + "</A>" : std::string(c.word);
    AutoLinker indexed(AutoLinker::IndexUse::Always);
    AutoLinker plain(AutoLinker::IndexUse::Never);
    EXPECT_EQ(indexed.link(lexicon, current, 65539, c.word), expected);
    EXPECT_EQ(plain.link(lexicon, current, 65539, c.word), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Books, AutoLinkOptions,
    ::testing::Values(OptionsCase{"ownBookWinsWithLinkIntra", true, true, true, true, "Paris", 65537},
                      OptionsCase{"earlierBookWinsWithoutLinkIntra", false, true, true, true, "Paris", 2},
                      OptionsCase{"ownEntryThroughLibraryWhenOwnLinkIn", false, true, true, false, "Paris", 65537},
                      OptionsCase{"ownEntryNotFoundWithoutLinkInOrIntra", false, true, false, false, "Rom", 0},
                      OptionsCase{"linkIntraOnlyKeepsOtherBooksOut", true, false, true, true, "Berlin", 0},
                      OptionsCase{"firstBookWithLinkInWins", true, true, true, true, "Berlin", 1},
                      OptionsCase{"bookWithoutLinkInSkipped", true, true, true, false, "Berlin", 131073},
                      OptionsCase{"noLinkOptionsNoLinks", false, false, true, true, "Paris", 0},
                      OptionsCase{"laterBookFound", true, true, true, true, "Wien", 131074}),
    [](const ::testing::TestParamInfo<OptionsCase> &info) { return std::string(info.param.name); });

// The linker's index must never change a result: compare it with the plain lookups over a library
// with duplicate titles, deleted entries, half-done indexing and books changed after indexing.
TEST(AutoLinkerIndex, givesPlainResultsWhileLibraryChanges)
{
    const std::vector<std::string> words = {"Haus", "Baum", "Tor", "Weg", "Feld", "Rad", "Hof", "See", "Tal", "Ziel"};
    Lexicon lexicon;
    for (int b = 0; b < 5; ++b) {
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < words.size(); ++i)
            if ((i + static_cast<std::size_t>(b)) % 3 != 0)
                titles.push_back(b % 2 ? words[i] : std::string(words[i]) + "s");
        titles.push_back("Haus"); // the same title twice in one book: the later one is found
        addBook(lexicon, "B" + std::to_string(b), titles);
    }
    std::string text;
    for (const std::string &w : words)
        text += w + " " + w + "s <B>" + w + "</B>, ";
    text += "Neu Wald";

    AutoLinker indexed(AutoLinker::IndexUse::Always);
    AutoLinker plain(AutoLinker::IndexUse::Never);
    Book &current = *lexicon.book(2);
    const auto same = [&](const char *when) {
        for (bool intra : {false, true}) {
            current.linkIntra = intra;
            EXPECT_EQ(indexed.link(lexicon, current, current.idOfIndex(0), text),
                      plain.link(lexicon, current, current.idOfIndex(0), text))
                << when << ", linkIntra " << intra;
        }
    };

    for (int step = 0; step < 4; ++step) // half of the books indexed
        lexicon.indexStep();
    same("indexing half done");
    indexAll(lexicon);
    same("indexing done");
    lexicon.book(3)->setEntryTitle(0, "Neu");
    lexicon.book(3)->markModified();
    same("title changed after indexing");
    lexicon.book(3)->invalidateTerms();
    same("term table emptied");
    lexicon.book(3)->indexRange(0, 99);
    same("emptied book indexed again");
    lexicon.book(1)->linkIn = false;
    const std::vector<int> deleted = lexicon.book(4)->deleteEntry(lexicon.book(4)->entryAt(1));
    lexicon.book(4)->markModified();
    same("entry deleted, link option changed");
    lexicon.book(4)->restoreEntries(deleted);
    same("deleted entry back");
    auto entry = std::make_unique<Entry>();
    entry->title = "Wald";
    ASSERT_TRUE(lexicon.book(0)->addEntry(std::move(entry)).ok());
    same("entry added");
    for (const char *typed : {"W", "Wi", "Wie", "Wiese"}) // typing a title, one key at a time
        lexicon.book(2)->setEntryTitle(1, typed);
    text += " Wiese Wie";
    same("title typed");
    addBook(lexicon, "Neu", {"Tor", "Neu"});
    indexAll(lexicon);
    same("book added");
}

} // namespace
