/*
 * Tests searchLibrary and its caption helpers against a Lexicon that the fixture builds in memory.
 * addBook fills a Book through makeEntry and addEntry, gives it the next symbol and hands it to
 * the lexicon. rows then runs one search and flattens each row to "Book/Title", so each
 * expectation compares the whole list in display order. The cases cover case-folded matching in
 * titles and stored markup, the contents of a row, the empty query, the row cap, sort keys, scopes
 * relative to the current book, and skipping deleted entries and removed books.
 */
#include "core/search/librarysearch.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kiv::core;

// Input for one entry; deleted defaults to false, so most rows are written as just {title, text}.
struct EntryFields {
    std::string title;
    std::string text;
    bool deleted = false;
};

// A library built in memory; book slots follow the order of addBook calls.
class LibrarySearchTest : public ::testing::Test {
protected:
    // Returns the reference the lexicon gives back, which tests keep so they can set flags such as
    // removed or pass the book as the current book.
    Book &addBook(std::string name, std::string category, std::vector<EntryFields> entries)
    {
        auto book = std::make_unique<Book>();
        book->name = std::move(name);
        book->category = std::move(category);
        // The book count before this book is added, so in a fresh fixture the books get symbols 0,
        // 1, 2 in call order.
        book->symbol = m_lexicon.bookCount();
        for (EntryFields &item : entries) {
            auto entry = book->makeEntry();
            entry->title = std::move(item.title);
            entry->text = std::move(item.text);
            entry->deleted = item.deleted;
            // EXPECT rather than ASSERT, so one rejected entry is reported while the remaining
            // entries are still added.
            EXPECT_TRUE(book->addEntry(std::move(entry)).ok());
        }
        return m_lexicon.addBook(std::move(book));
    }

    // "Book/Title" per row, in display order.
    std::vector<std::string> rows(const Book *current, SearchScope scope, std::string_view text) const
    {
        std::vector<std::string> out;
        for (const SearchRow &row : searchLibrary(m_lexicon, current, scope, text).rows)
            out.push_back(row.bookName + "/" + row.title);
        return out;
    }

    // gtest makes a new fixture for each TEST_F, so every test starts with an empty library.
    Lexicon m_lexicon;
};

using Rows = std::vector<std::string>;

TEST_F(LibrarySearchTest, matchesTitleOrMarkupOnceIgnoringLetterCase)
{
    addBook("Bau", "", {{"Hausbau", "Steine"},
                        {"Dach", "ein Haus hat ein Dach"},
                        {"Haus", "Haus und Hof"}, // title and text: one row
                        {"\xC4pfel", "Obst"},
                        {"Wien", "liegt in \xD6sterreich"},
                        {"Zeilen", "eins<br>zwei"},
                        {"Fett", "<B>dick</B>"}});
    // "Hausbau" matches by its title, "Dach" by its text and "Haus" by both, yet "Haus" appears
    // once; the rows come in sorted display order, not in the order they were added.
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "haus"), (Rows{"Bau/Dach", "Bau/Haus", "Bau/Hausbau"}));
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "\xE4pfel"), Rows{"Bau/\xC4pfel"});
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "\xF6sterreich"), Rows{"Bau/Wien"});
    // The text is searched as stored, so tag names match.
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "BR"), Rows{"Bau/Zeilen"});
    // "b>d" spans the end of a tag and the text after it, so the search runs over the raw markup
    // bytes.
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "b>d"), Rows{"Bau/Fett"});
}

TEST_F(LibrarySearchTest, rowCarriesBookNameSymbolTitleAndEntryId)
{
    addBook("Erstes", "", {{"a", ""}});
    Book &second = addBook("Zweites", "", {{"x", ""}, {"Treffer", ""}});
    // The hit is the second entry of the second book, so a symbol or id left at zero would fail.
    const SearchResult result = searchLibrary(m_lexicon, nullptr, SearchScope::AllBooks, "treffer");
    ASSERT_EQ(result.rows.size(), 1u);
    const SearchRow &row = result.rows[0];
    EXPECT_EQ(row.bookName, "Zweites");
    EXPECT_EQ(row.title, "Treffer");
    EXPECT_EQ(row.symbol, second.symbol);
    EXPECT_EQ(row.id, second.idOfIndex(1));
    // The row id maps back through the lexicon to the very entry object in the book.
    EXPECT_EQ(m_lexicon.entryOf(row.id), second.entryAt(1));
}

TEST_F(LibrarySearchTest, emptyTextFindsNothingAndTheMessageQuotesTheTypedText)
{
    addBook("Buch", "", {{"a", "b"}});
    // An empty query yields no rows rather than every entry, and the message still quotes it
    // verbatim.
    EXPECT_TRUE(searchLibrary(m_lexicon, nullptr, SearchScope::AllBooks, "").empty());
    EXPECT_EQ(noHitsMessage(""), "keine Fundstellen f\xFCr \"\"");
    EXPECT_EQ(noHitsMessage("Haus"), "keine Fundstellen f\xFCr \"Haus\"");
}

TEST_F(LibrarySearchTest, moreThan101HitsKeepTheFirst101InScanOrderSortedForDisplay)
{
    // 150 hits over two books: the first 101 in slot and list order are book "b" (100 hits)
    // and the first entry of book "a", listed first because of its name.
    std::vector<EntryFields> many, others;
    for (int i = 0; i < 100; ++i)
        many.push_back({"T" + std::to_string(1000 + i), "treffer"});
    for (int i = 0; i < 50; ++i)
        others.push_back({"U" + std::to_string(1000 + i), "treffer"});
    addBook("b", "", std::move(many));
    addBook("a", "", std::move(others));
    const SearchResult result = searchLibrary(m_lexicon, nullptr, SearchScope::AllBooks, "TREFFER");
    EXPECT_EQ(result.matches, 150u);
    ASSERT_EQ(result.rows.size(), kMaxSearchRows);
    // The scan visits slot 0 ("b", 100 hits) and then the first entry of "a", keeping those 101
    // and dropping U1001 to U1049; sorting then puts "a/U1000" first and "b/T1099" last.
    EXPECT_EQ(result.rows.front().bookName + result.rows.front().title, "aU1000");
    EXPECT_EQ(result.rows[1].bookName + result.rows[1].title, "bT1000");
    EXPECT_EQ(result.rows.back().bookName + result.rows.back().title, "bT1099");
}

// "äh" and "Äh" are the same key now, so they keep their scan order; both still sort after "Z".
TEST_F(LibrarySearchTest, rowsSortByUpperCasedBookNameThenTitleAsUnsignedBytes)
{
    addBook("beta", "", {{"x", "k"}});
    addBook("\xC4pfel", "", {{"x", "k"}});
    addBook("Zoo", "", {{"x", "k"}});
    // Upper-cased book keys sort ALPHA < BETA < ZOO < the 0xC4 name, because unsigned 0xC4 is
    // above 'Z'; in Alpha, EINS < ZWEI < the two 0xC4 titles, which tie and keep their order.
    addBook("Alpha", "", {{"zwei", "k"}, {"Eins", "k"}, {"\xE4" "h", "k"}, {"\xC4h", "k"}});
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "k"),
              (Rows{"Alpha/Eins", "Alpha/zwei", "Alpha/\xE4h", "Alpha/\xC4h", "beta/x", "Zoo/x", "\xC4pfel/x"}));
}

TEST_F(LibrarySearchTest, rowsEqualUnderBothKeysKeepScanOrder)
{
    // All three titles upper-case to "HAUS" in one book, so only the scan order separates them.
    addBook("Buch", "", {{"haus", "1"}, {"HAUS", "2"}, {"Haus", "3"}});
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "haus"), (Rows{"Buch/haus", "Buch/HAUS", "Buch/Haus"}));
}

TEST_F(LibrarySearchTest, scopesFollowTheCurrentBookAtSearchTime)
{
    Book &medizin = addBook("Medizin", "Wissen", {{"Herz", "Organ"}});
    // Technik is left out under Category scope below, so the category comparison does not fold
    // letter case.
    addBook("Technik", "wissen", {{"Herzkurve", ""}}); // category differs in letter case
    Book &physik = addBook("Physik", "Wissen", {{"Hertz", "Herz-Einheit"}});
    addBook("Roman", "", {{"Herzschmerz", ""}});

    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "herz").size(), 4u);
    EXPECT_EQ(rows(&medizin, SearchScope::Category, "herz"), (Rows{"Medizin/Herz", "Physik/Hertz"}));
    EXPECT_EQ(rows(&physik, SearchScope::Book, "herz"), Rows{"Physik/Hertz"});
    // Without a current book, the Category and Book scopes find nothing instead of widening to all
    // books.
    EXPECT_EQ(rows(nullptr, SearchScope::Category, "herz"), Rows{});
    EXPECT_EQ(rows(nullptr, SearchScope::Book, "herz"), Rows{});
}

TEST_F(LibrarySearchTest, deletedEntriesAndRemovedBooksAreNotFound)
{
    // The third field marks "Hausrat" deleted, so only "Haus" can be found.
    Book &kept = addBook("Kept", "", {{"Haus", ""}, {"Hausrat", "", true}});
    Book &gone = addBook("Gone", "", {{"Haus", ""}});
    gone.removed = true;
    EXPECT_EQ(rows(nullptr, SearchScope::AllBooks, "haus"), Rows{"Kept/Haus"});
    EXPECT_EQ(rows(&kept, SearchScope::Category, "haus"), Rows{"Kept/Haus"});
    // A removed book yields nothing, even as the current book under Book scope.
    EXPECT_EQ(rows(&gone, SearchScope::Book, "haus"), Rows{});
}

TEST_F(LibrarySearchTest, scopeCaptionsNameTheCurrentBook)
{
    Book &book = addBook("Medizin", "Wissen", {});
    EXPECT_EQ(bookScopeMenuCaption(book), "nur im Buch \"Medizin\"");
    EXPECT_EQ(categoryScopeMenuCaption(book), "nur in der Kategorie \"Wissen\"");
    EXPECT_EQ(scopeButtonCaption(SearchScope::AllBooks, nullptr), "in allen B\xFC" "chern");
    EXPECT_EQ(scopeButtonCaption(SearchScope::Category, &book), "in \"Wissen\"");
    EXPECT_EQ(scopeButtonCaption(SearchScope::Book, &book), "in \"Medizin\"");
    // Book scope with no current book has no caption at all.
    EXPECT_EQ(scopeButtonCaption(SearchScope::Book, nullptr), std::nullopt);
}

} // namespace
