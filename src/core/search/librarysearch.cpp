/*
 * Searches the library's books for a text with case ignored, and builds the hit list and the
 * captions of the scope menu and button. searchLibrary makes one CaseFinder per search and hands
 * it to scanBook for each book in scope. scanBook counts every match and keeps rows up to
 * kMaxSearchRows. The kept rows are then sorted with searchRowLess. The caption helpers wrap names
 * in double quotes through quoted.
 */
#include "librarysearch.h"

#include "casefinder.h"

#include "searchcase.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <algorithm>

namespace kiv::core {
namespace {

std::string quoted(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// Walks entries in index order. The text is scanned only when the title misses, because || stops
// at the first hit. matches keeps counting past the row limit, so the total stays exact.
void scanBook(const Book &book, const CaseFinder &finder, SearchResult &result)
{
    if (book.removed)
        return;
    const auto &entries = book.entries();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Entry &entry = *entries[index];
        if (entry.deleted || !(finder.occursIn(entry.title) || finder.occursIn(entry.text)))
            continue;
        ++result.matches;
        if (result.rows.size() < kMaxSearchRows)
            result.rows.push_back(SearchRow{book.name, entry.title, book.symbol,
                                            book.idOfIndex(static_cast<int>(index))});
    }
}

} // namespace

SearchResult searchLibrary(const Lexicon &lexicon, const Book *currentBook, SearchScope scope,
                           std::string_view text)
{
    SearchResult result;
    const CaseFinder finder(text);
    // An empty needle returns an empty result without touching any book.
    if (finder.empty())
        return result;
    result.rows.reserve(kMaxSearchRows);
    if (scope == SearchScope::Book) {
        if (currentBook)
            scanBook(*currentBook, finder, result);
    } else if (scope == SearchScope::AllBooks || currentBook) {
        for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
            const Book &book = *lexicon.book(slot);
            if (scope == SearchScope::Category && book.category != currentBook->category)
                continue;
            scanBook(book, finder, result);
        }
    }
    // Rows were capped in slot order before sorting, so the shown 101 are the first found, not the
    // first alphabetically. stable_sort keeps scan order among equal keys.
    std::stable_sort(result.rows.begin(), result.rows.end(), searchRowLess);
    return result;
}

bool searchRowLess(const SearchRow &a, const SearchRow &b)
{
    if (const int c = compareTextSearch(a.bookName, b.bookName); c != 0)
        return c < 0;
    return compareTextSearch(a.title, b.title) < 0;
}

std::string noHitsMessage(std::string_view typed) { return "keine Fundstellen f\xFCr " + quoted(typed); }

std::string allBooksCaption() { return "in allen B\xFC" "chern"; }

std::string bookScopeMenuCaption(const Book &current) { return "nur im Buch " + quoted(current.name); }

std::string categoryScopeMenuCaption(const Book &current)
{
    return "nur in der Kategorie " + quoted(current.category);
}

std::optional<std::string> scopeButtonCaption(SearchScope scope, const Book *current)
{
    if (scope == SearchScope::AllBooks)
        return allBooksCaption();
    if (!current)
        return std::nullopt;
    // For example, Category scope with the current category Notizen yields the caption in
    // "Notizen".
    return "in " + quoted(scope == SearchScope::Category ? current->category : current->name);
}

} // namespace kiv::core
