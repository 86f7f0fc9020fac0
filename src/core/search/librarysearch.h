#pragma once

#include "core/engine/entryid.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// Where the search bar looks; the values are the ones the bar has always used.
enum class SearchScope : std::uint8_t {
    AllBooks = 0,
    Category = 1, // the books whose category equals the current book's, byte for byte
    Book = 2,     // the current book only
};

// One row of the hit list. Texts are Windows-1252 copies, so the list outlives edits.
struct SearchRow {
    std::string bookName;
    std::string title;
    std::int32_t symbol = 0; // the book's picture
    EntryID id = 0;
};

// The list holds the first 101 hits in slot and list order; the scan always runs to the end.
constexpr std::size_t kMaxSearchRows = 101;

struct SearchResult {
    std::vector<SearchRow> rows; // in display order (searchRowLess)
    std::size_t matches = 0;     // every entry that matched, also beyond the list's limit

    bool empty() const { return rows.empty(); }
};

// Searches the entries' titles, then their texts as stored markup, for `text`, ignoring the case
// of every letter that has two cases (upperSearch). `currentBook` is the book the book view shows, or null; the category and book
// scopes find nothing without one. Deleted entries and removed books are not searched: a hit
// there would bring back what the user deleted.
SearchResult searchLibrary(const Lexicon &lexicon, const Book *currentBook, SearchScope scope,
                           std::string_view text);

// Display order: book names, then entry titles, each upper-cased with upperSearch and compared as
// unsigned bytes, so "Äpfel" (and "äpfel") comes after "Zoo". Rows equal under both keys keep
// scan order.
bool searchRowLess(const SearchRow &a, const SearchRow &b);

// keine Fundstellen für "typed"  (the text as typed, not upper-cased)
std::string noHitsMessage(std::string_view typed);

// The scope menu's items and the scope button's caption.
std::string allBooksCaption(); // in allen Büchern
std::string bookScopeMenuCaption(const Book &current);     // nur im Buch "Name"
std::string categoryScopeMenuCaption(const Book &current); // nur in der Kategorie "Kategorie"
// The scope button's caption after choosing `scope`; nothing when it keeps its caption (the
// category and book scopes without a current book).
std::optional<std::string> scopeButtonCaption(SearchScope scope, const Book *current);

} // namespace kiv::core
