#pragma once

#include "core/engine/entryid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// Builds the display copy of an entry text: web and mail addresses and every word that is the
// title of an entry become link tags. A word is looked up in `currentBook` when it links within
// itself (linkIntra), then in the whole library when it links out (linkOut); an entry never links
// to itself (`id`). Tag names and attributes are never linked, and neither is anything inside a
// link that the stored text already holds, so links never nest and a stored text does not grow
// when it is edited and saved again.
//
// Asking fifty term tables about every word of a long text costs milliseconds, so the linker keeps
// an index of all titles of the library that tells, with one probe, which books may hold a word.
// It only narrows the search: every answer still comes from the books' term tables, so the result
// is the same as with the plain lookups. Titles the books were given since the index was made
// (Book::newTitles) are added to it in place; it is rebuilt only when a book was loaded, cleared
// or added (Book::titlesStamp). Titles that went are left in: the index may name a book too many.
class AutoLinker {
public:
    enum class IndexUse {
        WhenWorthwhile, // build the index when the text is long enough or indexing has finished
        Always,
        Never, // the plain lookups, one term table after the other
    };

    explicit AutoLinker(IndexUse use = IndexUse::WhenWorthwhile) : m_use(use) {}

    std::string link(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text);

    // Told of every link link() would make, in text order: the word's bytes [start, end) and the
    // entry it names, 0 for a web or mail address. Returning false stops the scan.
    using LinkSink = bool (*)(void *context, std::size_t start, std::size_t end, EntryID target);
    // The same scan as link() without building the display copy.
    void scan(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text, LinkSink sink,
              void *context);

    // For reading many texts in a row while the library stands still: prepare() brings the
    // index up to date once, and scanPrepared() then skips that check, which otherwise walks
    // every book for each text. Only with IndexUse::Always.
    void prepare(const Lexicon &lexicon);
    void scanPrepared(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text,
                      LinkSink sink, void *context);
    // Remembers what each word found while the current book stays the same, so that a word met
    // in thousands of texts asks the term tables once. Only for callers that see every change
    // of titles, terms and link options and call forgetLookups() after it.
    void setRemembersLookups(bool on) { m_remember = on; forgetLookups(); }
    void forgetLookups();

private:
    struct BookState {
        const Book *book;
        std::uint64_t titlesStamp;
        std::size_t newTitlesSeen; // of Book::newTitles
    };
    // A place of the open-addressed index of title hashes. Titles with the same hash share a
    // place, so a hash collision only adds a book to ask, never hides one.
    struct Place {
        std::uint64_t hash = 0;      // 0 = free
        std::int32_t firstSlot = -1; // the lowest slot of a book with a title of this hash
        std::uint32_t moreSlots = 0; // further slots: start in m_moreSlots, ended by -1; 0 = none
    };

    // Adds the books' new titles to the index; false when it has to be built anew.
    bool updateIndex(const Lexicon &lexicon);
    void buildIndex(const Lexicon &lexicon);
    // Records that a book of `slot` has a title of this hash; false when the index is too full.
    bool addTitleHash(std::uint64_t hash, int slot);
    // The slot of a book in the library, or -1 when it is not one of its books.
    static int slotOf(const Lexicon &lexicon, const Book &book);
    // False when no title of the library has this hash; true may be wrong.
    bool mayBeTitle(std::uint64_t hash) const;
    // The place of a key hash, or nullptr when no title of the library has that hash.
    const Place *findHash(std::uint64_t hash) const;
    bool holdsSlot(const Place &place, int slot) const;
    // `place` is the word's place in the index (nullptr: no title has its hash); used when `indexed`.
    EntryID lookup(const Lexicon &lexicon, const Book &currentBook, int currentSlot, std::string_view key,
                   const Place *place, bool indexed) const;

    // What a word found, remembered per current book: open addressing on the word's hash, the
    // upper-cased word itself kept in m_memoKeys so that only the same word matches.
    struct Remembered {
        std::uint64_t hash = 0; // 0 = free
        std::uint32_t keyAt = 0;
        std::uint32_t keyLength = 0;
        EntryID found = 0;
    };
    EntryID rememberedLookup(const Lexicon &lexicon, const Book &currentBook, int currentSlot, std::uint64_t hash,
                             std::string_view word);
    void scanWords(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text, bool indexed,
                   LinkSink sink, void *context);

    IndexUse m_use;
    const Lexicon *m_lexicon = nullptr;
    std::vector<BookState> m_books; // the library as the index saw it
    std::vector<Place> m_places;
    std::size_t m_placesUsed = 0;
    // One bit per hash, eight times as many bits as titles: small enough to stay in the cache,
    // so most words that are no title are told without reading m_places.
    std::vector<std::uint64_t> m_titleBits;
    std::vector<std::int32_t> m_moreSlots; // slot lists side by side, each in slot order
    std::string m_key; // the upper-cased word, reused so that a lookup allocates nothing

    bool m_remember = false;
    const Book *m_memoBook = nullptr;
    std::vector<Remembered> m_memo;
    std::size_t m_memoUsed = 0;
    std::string m_memoKeys;
};

// autoLink with a linker kept per thread, so its index lives from one call to the next.
std::string autoLink(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text);

} // namespace kiv::core
