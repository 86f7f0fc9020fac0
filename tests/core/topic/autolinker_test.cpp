#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"
#include "core/topic/entities.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using namespace kiv::core;

// Adds one entry per title in the given order, expects each addEntry to succeed, and hands the
// book to the lexicon. It returns the reference the lexicon gives back, which stays usable after
// the unique_ptr is moved.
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

// Titles are found only once indexing is done, so most tests call this. The library test also
// stops it early on purpose by calling indexStep alone.
void indexAll(Lexicon &lexicon)
{
    while (!lexicon.indexingDone())
        lexicon.indexStep();
}

// One book whose entries link among themselves. Entry IDs are positions + 1.
class AutoLinkOneBook : public ::testing::Test {
protected:
    // Nine titles give IDs 1 to 9: "Eigen" is 7, the default shown entry, and "lt" is 8, which is
    // used to tell an entity name from a title.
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

// Both entry points must agree: the free autoLink, and an AutoLinker told never to use its index.
TEST_P(AutoLinkCases, buildsDisplayText)
{
    const LinkCase &c = GetParam();
    EXPECT_EQ(autoLink(m_lexicon, m_book, c.id, c.text), c.shown);
    // The plain lookups give the same text as the linker's index.
    AutoLinker plain(AutoLinker::IndexUse::Never);
    EXPECT_EQ(plain.link(m_lexicon, m_book, c.id, c.text), c.shown);
}

// Rules the table pins down. A word is a run of ASCII letters, digits, hyphens and bytes of 129 or
// more, so "Paris-Nord" is one unknown word and a title containing a blank never matches. ASCII
// case is ignored, other bytes must match exactly. The shown entry never links to itself. An
// address runs until a blank or '<', keeping trailing commas and parentheses. Text inside tags,
// after a stray '<' up to '>', and inside stored links is never linked.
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

// The generated anchors begin with "<A", so on the second pass they are read as stored links and
// copied unchanged; no anchor ends up inside another.
TEST_F(AutoLinkOneBook, displayOfDisplayedText_addsNoNestedLinks)
{
    // The display text itself, fed back in (as if it had been stored with its links), stays as it is.
    const std::string once = autoLink(m_lexicon, m_book, 7, "Paris liegt an der <B>Seine</B>, http://x.de");
    EXPECT_EQ(autoLink(m_lexicon, m_book, 7, once), once);
}

// Linking does not rebuild an emptied term table; only indexRange fills it again, here over more
// entries than the book holds.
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
    // IDs carry the book's slot: slot * 65536 + position + 1, so 131073 = 2 * 65536 + 1 is the
    // first entry of "Dritte".
    EntryID target; // 0: not linked
};

class AutoLinkOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(AutoLinkOptions, choosesBookByLinkOptions)
{
    const OptionsCase &c = GetParam();
    Lexicon lexicon;
    Book &other = addBook(lexicon, "Andere", {"Berlin", "Paris"});
    // "Eigen" is third in the current book, giving 65539, the ID passed below as the shown entry,
    // so it is never linked.
    Book &current = addBook(lexicon, "Aktuell", {"Paris", "Rom", "Eigen"});
    addBook(lexicon, "Dritte", {"Berlin", "Wien"});
    indexAll(lexicon);
    current.linkIntra = c.linkIntra;
    current.linkOut = c.linkOut;
    current.linkIn = c.currentLinkIn;
    other.linkIn = c.otherLinkIn;

    // Target 0 expects the word unchanged; any other target expects it wrapped in an anchor to
    // that ID.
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
    // Book b gets word i when (i + b) % 3 != 0, with odd books using the word and even books
    // adding "s". For b = 0 that is i = 1, 2, 4, 5, 7, 8: "Baums", "Tors", "Felds", "Rads",
    // "Sees", "Tals", plus "Haus".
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
    // Told of every change, as the index behind "Erwähnt in" tells it.
    AutoLinker remembering(AutoLinker::IndexUse::Always);
    // This linker keeps the results of its lookups between calls until forgetLookups is called.
    remembering.setRemembersLookups(true);
    Book &current = *lexicon.book(2);
    // The first remembering call after forgetLookups fills its memory and the second must answer
    // from it, both giving the plain result.
    const auto same = [&](const char *when) {
        for (bool intra : {false, true}) {
            current.linkIntra = intra;
            remembering.forgetLookups();
            const std::string expected = plain.link(lexicon, current, current.idOfIndex(0), text);
            EXPECT_EQ(indexed.link(lexicon, current, current.idOfIndex(0), text), expected)
                << when << ", linkIntra " << intra;
            EXPECT_EQ(remembering.link(lexicon, current, current.idOfIndex(0), text), expected)
                << when << ", linkIntra " << intra << ", remembering";
            EXPECT_EQ(remembering.link(lexicon, current, current.idOfIndex(0), text), expected)
                << when << ", linkIntra " << intra << ", remembered";
        }
    };

    for (int step = 0; step < 4; ++step) // half of the books indexed
        lexicon.indexStep();
    same("indexing half done");
    indexAll(lexicon);
    same("indexing done");
    lexicon.book(3)->setEntryTitle(0, "Neu");
    // The title is changed after indexing and the book is marked modified, so the index must not
    // give the old title.
    lexicon.book(3)->markModified();
    same("title changed after indexing");
    lexicon.book(3)->invalidateTerms();
    same("term table emptied");
    lexicon.book(3)->indexRange(0, 99);
    same("emptied book indexed again");
    lexicon.book(1)->linkIn = false;
    // The values deleteEntry returns are what restoreEntries needs to put the entry back.
    const std::vector<int> deleted = lexicon.book(4)->deleteEntry(lexicon.book(4)->entryAt(1));
    lexicon.book(4)->markModified();
    same("entry deleted, link option changed");
    lexicon.book(4)->restoreEntries(deleted);
    same("deleted entry back");
    auto entry = std::make_unique<Entry>();
    entry->title = "Wald";
    ASSERT_TRUE(lexicon.book(0)->addEntry(std::move(entry)).ok());
    same("entry added");
    // Each prefix is set in turn without marking the book modified or indexing again; the text
    // then holds a whole title and a former prefix.
    for (const char *typed : {"W", "Wi", "Wie", "Wiese"}) // typing a title, one key at a time
        lexicon.book(2)->setEntryTitle(1, typed);
    text += " Wiese Wie";
    same("title typed");
    // A new book needs indexing before its titles are found, so indexAll runs again.
    addBook(lexicon, "Neu", {"Tor", "Neu"});
    indexAll(lexicon);
    same("book added");
}

// The rules written out the plain way, a character at a time, as the linker first read them: the
// linker's faster reading must find the same links in any text.
std::size_t referenceEndOfStoredLink(std::string_view text, std::size_t lt)
{
    const std::size_t close = text.find('>', lt);
    if (close == std::string_view::npos)
        return text.size();
    for (std::size_t i = text.find("</", close + 1); i != std::string_view::npos; i = text.find("</", i + 1))
        if (i + 3 < text.size() && (text[i + 2] == 'A' || text[i + 2] == 'a') && text[i + 3] == '>')
            return i + 4;
    return text.size();
}

std::string referenceLink(const Lexicon &lexicon, const Book &current, EntryID id, std::string_view text)
{
    // The hyphen, ASCII digits and letters, and bytes of 129 or more continue a word. Byte 128 and
    // all other punctuation end it.
    const auto wordChar = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || u >= 129;
    };
    std::string out;
    bool inTag = false;
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        const std::string_view rest = text.substr(pos);
        const bool address = !inTag && (rest.starts_with("http://") || rest.starts_with("mailto:"));
        std::size_t end = pos;
        if (address)
            while (end < n && text[end] != ' ' && text[end] != '<')
                ++end;
        else
            while (end < n && wordChar(text[end]))
                ++end;
        const std::string word(text.substr(pos, end - pos));
        // -1 means plain text, 0 means an address whose href is the word itself, and a positive
        // value is an entry ID.
        EntryID found = -1;
        if (address) {
            found = 0;
        } else if (!inTag && !word.empty()) {
            std::string key = word;
            for (char &c : key)
                c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            // The own book is searched only with linkIntra. The library is tried only when that
            // found nothing and linkOut is set.
            EntryID f = current.linkIntra ? current.findTerm(key) : 0;
            if (f == 0 && current.linkOut)
                f = lexicon.findTermInLibrary(key);
            // A word right after '&' is an entity name when entityAt measures it as the word plus
            // two bytes, as "&lt;" is 4 = 2 + 2. "&Paris;" could still link if entityAt measures
            // it differently.
            const bool entityName = pos > 0 && text[pos - 1] == '&' && end < n && entityAt(text, pos - 1) == word.size() + 2;
            if (f > 0 && f != id && !entityName)
                found = f;
        }
        if (found >= 0)
            out += "<A HREF=\"" + (found == 0 ? word : std::to_string(found)) + "\">" + word + "</A>";
        else
            out += word;
        // The last word has no delimiter after it.
        if (end >= n)
            break;
        const char delimiter = text[end];
        pos = end + 1;
        // "<" followed by A or a outside a tag starts a stored link, so names like "<ABBR>" count
        // too. The whole stretch is copied and inTag is left unchanged.
        if (delimiter == '<' && !inTag && pos < n && (text[pos] == 'A' || text[pos] == 'a')) {
            pos = referenceEndOfStoredLink(text, end);
            out += text.substr(end, pos - end);
            continue;
        }
        out += delimiter;
        // A '<' hides words until the next '>', including those after a stray '<'.
        if (delimiter == '<')
            inTag = true;
        else if (delimiter == '>')
            inTag = false;
    }
    return out;
}

TEST(AutoLinkerReading, findsWhatThePlainRulesFindInAnyText)
{
    Lexicon lexicon;
    // Titles such as "mailto", "http", "lt", "amp", "A-1", "B" and digit-bearing words sit where
    // addresses, entities, stored links and short words meet.
    addBook(lexicon, "Andere", {"Berlin", "Paris", "mailto", "lt", "Stra\xDF" "e", "A-1", "\x80" "uro"});
    Book &current = addBook(lexicon, "Aktuell", {"Paris", "Rom", "http", "Jean-Paul", "Zw\xF6lf", "amp", "Eigen"});
    addBook(lexicon, "Dritte", {"Berlin", "Wien", "Tor7", "B", "Langesw\xF6rterbuchkapitel"});
    indexAll(lexicon);

    // Pieces that meet every rule: words of every length and case, tags, stored links closed and
    // not, addresses, entities, the euro byte, umlauts and other bytes between words.
    const std::vector<std::string> pieces = {
        "Paris", "paris", "PARIS", "Berlin", "Wien", "rom", "Jean-Paul", "Jean", "Tor7", "tor7", "Eigen",
        "Langesw\xF6rterbuchkapitel", "langesw\xF6rterbuchkapitelX", "Zw\xF6lf", "ZW\xF6LF", "Stra\xDF" "e",
        "A-1", "a-1", "b", "B", "x", "-", "--", "7", "\x80", "\x80" "uro", "\x81", "\xE4", "http", "mailto",
        "http://www.example.org/Paris", "mailto:wien@example.org", "HTTP://Wien", "http:/Paris", "mailto",
        "<B>", "</B>", "<b>", "<H1>", "</H1>", "<LI>", "<BR>", "<", ">", "<B Paris>", "<I", "<A HREF=\"3\">Paris</A>",
        "<a href=x>Wien</a>", "<A HREF=\"http://x\">Rom", "</A>", "</a>", "<Abc>", "&lt;", "&amp;", "&Paris;", "&lt",
        "&nbsp;", "&", ";", ".", ",", ":", "(", ")", "\"", "'", "\t", "\r\n", " ", " ", " ", " "};
    std::mt19937 rng(20261213);
    AutoLinker indexed(AutoLinker::IndexUse::Always);
    AutoLinker plain(AutoLinker::IndexUse::Never);
    AutoLinker remembering(AutoLinker::IndexUse::Always);
    remembering.setRemembersLookups(true);
    int compared = 0;
    // The three combinations with at least one of linkIntra and linkOut set; the remembering
    // linker is cleared for each.
    for (const auto &[intra, out] : {std::pair{true, true}, std::pair{false, true}, std::pair{true, false}}) {
        current.linkIntra = intra;
        current.linkOut = out;
        remembering.forgetLookups();
        for (int t = 0; t < 3000; ++t) {
            std::string text;
            // Each text has 1 to 24 pieces, with a blank after about a third of them, so pieces
            // also run together into longer words.
            const std::size_t count = 1 + rng() % 24;
            for (std::size_t i = 0; i < count; ++i) {
                text += pieces[rng() % pieces.size()];
                if (rng() % 3 == 0)
                    text += ' ';
            }
            // The shown entry is one of the current book's seven entries.
            const EntryID id = current.idOfIndex(static_cast<int>(rng() % 7));
            const std::string expected = referenceLink(lexicon, current, id, text);
            // ASSERT stops at the first mismatch and prints the text that caused it.
            ASSERT_EQ(indexed.link(lexicon, current, id, text), expected) << "text: " << text;
            ASSERT_EQ(plain.link(lexicon, current, id, text), expected) << "text: " << text;
            ASSERT_EQ(remembering.link(lexicon, current, id, text), expected) << "text: " << text;
            ++compared;
        }
    }
    // Three option combinations times 3000 texts.
    EXPECT_EQ(compared, 9000);
}

} // namespace
