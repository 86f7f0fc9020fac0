#include "autolinker.h"

#include "entities.h"

#include "core/engine/asciicase.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace kiv::core {
namespace {

// "-", digits, ASCII letters and every byte from 129 up; byte 128 (the euro sign) ends a word.
constexpr std::array<bool, 256> makeWordChars()
{
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[static_cast<std::size_t>(c)] = c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                              (c >= 'a' && c <= 'z') || c >= 129;
    return table;
}
constexpr std::array<bool, 256> kWordChar = makeWordChars();

bool isWordChar(char c) { return kWordChar[static_cast<unsigned char>(c)]; }

// Folds "a" to "z" in eight bytes at once; every other byte stays as it is.
inline std::uint64_t upperEight(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low7 = x & (0x7F * ones);
    const std::uint64_t fromA = low7 + (0x80 - 'a') * ones;     // top bit: at least "a"
    const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones; // top bit: beyond "z"
    const std::uint64_t lower = fromA & ~pastZ & ~x & (0x80 * ones);
    return x - (lower >> 2);
}

inline std::uint64_t loadEight(const char *p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint64_t mixIn(std::uint64_t h, std::uint64_t eight)
{
    h = (h ^ eight) * 0xC2B2AE3D27D4EB4Full;
    return h ^ (h >> 29);
}

// A hash of the upper-cased bytes, eight at a time: one multiplication per eight bytes instead
// of one per byte, which is most of what reading a text costs. `readable` bytes may be read from
// `p` (at least `length`), so a short word is usually one load. Never 0, which marks a free
// place of the index.
std::uint64_t wordHash(const char *p, std::size_t length, std::size_t readable)
{
    std::uint64_t h = (length + 1) * 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
        h = mixIn(h, upperEight(loadEight(p + i)));
    if (i < length) {
        const std::size_t rest = length - i; // 1 to 7
        std::uint64_t v = 0;
        if (i + 8 <= readable)
            v = loadEight(p + i);
        else
            std::memcpy(&v, p + i, rest);
        // Only the word's own bytes count, whatever follows it.
        if constexpr (std::endian::native == std::endian::little)
            v &= (std::uint64_t{1} << (rest * 8)) - 1;
        else
            v &= ~std::uint64_t{0} << (64 - rest * 8);
        h = mixIn(h, upperEight(v));
    }
    h ^= h >> 32;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    return h != 0 ? h : 1;
}

std::uint64_t hashUpper(std::string_view text) { return wordHash(text.data(), text.size(), text.size()); }

bool startsAddress(std::string_view text, std::size_t pos)
{
    const std::string_view rest = text.substr(pos);
    return rest.starts_with("http://") || rest.starts_with("mailto:");
}

// The end of a link that the stored text already holds, whose "<" stands at `lt`: the markup
// ends the opening tag at the first ">" and the link's content at the first "</A>" after it,
// in any letter case; without them the link runs to the end of the text.
std::size_t endOfStoredLink(std::string_view text, std::size_t lt)
{
    const std::size_t close = text.find('>', lt);
    if (close == std::string_view::npos)
        return text.size();
    for (std::size_t i = text.find("</", close + 1); i != std::string_view::npos; i = text.find("</", i + 1)) {
        if (i + 3 < text.size() && upperAscii(text[i + 2]) == 'A' && text[i + 3] == '>')
            return i + 4;
    }
    return text.size();
}

void appendLink(std::string &out, std::string_view target, std::string_view word)
{
    out += "<A HREF=\"";
    out += target;
    out += "\">";
    out += word;
    out += "</A>";
}

} // namespace

std::string AutoLinker::link(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text)
{
    struct Builder {
        std::string_view text;
        std::string result;
        std::size_t copied = 0; // the text is copied in runs between the links, not word by word
    } b{text, {}, 0};
    // Room for a few dozen links before the first reallocation.
    b.result.reserve(text.size() + text.size() / 4 + 64);
    scan(
        lexicon, currentBook, id, text,
        [](void *context, std::size_t start, std::size_t end, EntryID target) {
            auto &b = *static_cast<Builder *>(context);
            b.result.append(b.text.substr(b.copied, start - b.copied));
            const std::string_view word = b.text.substr(start, end - start);
            if (target == 0) {
                appendLink(b.result, word, word);
            } else {
                char digits[16];
                const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, target);
                appendLink(b.result, std::string_view(digits, static_cast<std::size_t>(last - digits)), word);
            }
            b.copied = end;
            return true;
        },
        &b);
    b.result.append(text.substr(b.copied));
    return std::move(b.result);
}

void AutoLinker::scan(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text,
                      LinkSink sink, void *context)
{
    bool indexed = false;
    if (m_use != IndexUse::Never && (currentBook.linkIntra || currentBook.linkOut)) {
        indexed = updateIndex(lexicon);
        if (!indexed) {
            // Asking every book costs about as much per word as the index costs per title.
            std::size_t titles = 0;
            for (int slot = 0; slot < lexicon.bookCount(); ++slot)
                titles += static_cast<std::size_t>(lexicon.book(slot)->entryCount());
            const std::size_t plainCost = text.size() / 8 * static_cast<std::size_t>(lexicon.bookCount() + 1);
            if (m_use == IndexUse::Always || lexicon.indexingDone() || plainCost > titles) {
                buildIndex(lexicon);
                indexed = true;
            }
        }
    }
    scanWords(lexicon, currentBook, id, text, indexed, sink, context);
}

void AutoLinker::prepare(const Lexicon &lexicon)
{
    if (!updateIndex(lexicon))
        buildIndex(lexicon);
}

void AutoLinker::scanPrepared(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text,
                              LinkSink sink, void *context)
{
    scanWords(lexicon, currentBook, id, text, m_lexicon == &lexicon, sink, context);
}

void AutoLinker::scanWords(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text,
                           bool indexed, LinkSink sink, void *context)
{
    const bool linking = currentBook.linkIntra || currentBook.linkOut;
    const int currentSlot = slotOf(lexicon, currentBook);
    m_key.reserve(64);
    // Without an index every word is asked; with one, only a word whose hash is a title's, and
    // every word when the current book lies outside the library the index was made of.
    const bool askEveryWord = !indexed || (currentBook.linkIntra && currentSlot < 0);
    const bool remember = m_remember && !askEveryWord;
    if (remember && m_memoBook != &currentBook) {
        forgetLookups();
        m_memoBook = &currentBook;
    }

    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n) {
        const char first = text[pos];
        std::size_t end = pos;
        if ((first == 'h' || first == 'm') && startsAddress(text, pos)) {
            while (end < n && text[end] != ' ' && text[end] != '<')
                ++end;
            if (!sink(context, pos, end, 0))
                return;
        } else {
            while (end < n && isWordChar(text[end]))
                ++end;
            if (end > pos && linking) {
                const std::string_view word = text.substr(pos, end - pos);
                const std::uint64_t hash = wordHash(word.data(), word.size(), n - pos);
                EntryID found = 0;
                if (remember) {
                    if (mayBeTitle(hash))
                        found = rememberedLookup(lexicon, currentBook, currentSlot, hash, word);
                } else {
                    const Place *place = indexed ? findHash(hash) : nullptr;
                    if (place || askEveryWord) {
                        m_key.resize(word.size());
                        for (std::size_t i = 0; i < word.size(); ++i)
                            m_key[i] = upperAscii(word[i]);
                        found = lookup(lexicon, currentBook, currentSlot, m_key, place, indexed);
                    }
                }
                // The name inside an entity ("&lt;") is markup, not a word: a link there would
                // break the entity apart and show its name instead of its character.
                if (found > 0 && found != id &&
                    !(pos > 0 && text[pos - 1] == '&' && end < n && entityAt(text, pos - 1) == word.size() + 2) &&
                    !sink(context, pos, end, found))
                    return;
            }
        }

        if (end >= n)
            break;
        pos = end + 1;
        if (text[end] != '<')
            continue;
        if (pos < n && upperAscii(text[pos]) == 'A') {
            // A link of the stored text is copied as it stands: its content is shown
            // unparsed, so a link inside it would show as tag characters and be stored back.
            pos = endOfStoredLink(text, end);
            continue;
        }
        // Nothing inside a tag is a word or an address: only its end counts.
        const std::size_t close = text.find('>', pos);
        if (close == std::string_view::npos)
            return;
        pos = close + 1;
    }
}

void AutoLinker::forgetLookups()
{
    m_memoBook = nullptr;
    m_memo.clear();
    m_memoUsed = 0;
    m_memoKeys.clear();
}

EntryID AutoLinker::rememberedLookup(const Lexicon &lexicon, const Book &currentBook, int currentSlot,
                                     std::uint64_t hash, std::string_view word)
{
    m_key.resize(word.size());
    for (std::size_t i = 0; i < word.size(); ++i)
        m_key[i] = upperAscii(word[i]);
    if ((m_memoUsed + 1) * 2 > m_memo.size()) {
        // Twice the room, the remembered words moved over.
        std::vector<Remembered> old(std::max<std::size_t>(m_memo.size() * 2, 1024));
        old.swap(m_memo);
        const std::size_t mask = m_memo.size() - 1;
        for (const Remembered &r : old) {
            if (r.hash == 0)
                continue;
            std::size_t at = (r.hash >> 20) & mask;
            while (m_memo[at].hash != 0)
                at = (at + 1) & mask;
            m_memo[at] = r;
        }
    }
    const std::size_t mask = m_memo.size() - 1;
    std::size_t at = (hash >> 20) & mask;
    for (; m_memo[at].hash != 0; at = (at + 1) & mask) {
        const Remembered &r = m_memo[at];
        if (r.hash == hash && std::string_view(m_memoKeys).substr(r.keyAt, r.keyLength) == m_key)
            return r.found;
    }
    const EntryID found = lookup(lexicon, currentBook, currentSlot, m_key, findHash(hash), true);
    m_memo[at] = Remembered{hash, static_cast<std::uint32_t>(m_memoKeys.size()),
                            static_cast<std::uint32_t>(m_key.size()), found};
    m_memoKeys += m_key;
    ++m_memoUsed;
    return found;
}

EntryID AutoLinker::lookup(const Lexicon &lexicon, const Book &currentBook, int currentSlot, std::string_view key,
                           const Place *place, bool indexed) const
{
    if (!indexed) {
        EntryID found = currentBook.linkIntra ? currentBook.findTerm(key) : 0;
        if (found == 0 && currentBook.linkOut)
            found = lexicon.findTermInLibrary(key);
        return found;
    }
    // The index knows every title of the library, so a word it lacks is in no term table.
    EntryID found = 0;
    if (currentBook.linkIntra) {
        if (currentSlot < 0)
            found = currentBook.findTerm(key);
        else if (place && holdsSlot(*place, currentSlot))
            found = currentBook.findTerm(key);
    }
    if (found != 0 || !currentBook.linkOut || !place)
        return found;
    // The books that have such a title, in slot order, as the library asks them.
    const auto ask = [&](int slot) -> EntryID {
        if (slot == currentSlot && currentBook.linkIntra)
            return 0; // asked above
        const Book *book = lexicon.book(slot);
        return book && book->linkIn ? book->findTerm(key) : 0;
    };
    if ((found = ask(place->firstSlot)) != 0 || place->moreSlots == 0)
        return found;
    for (const std::int32_t *slot = &m_moreSlots[place->moreSlots]; *slot >= 0; ++slot) {
        if ((found = ask(*slot)) != 0)
            return found;
    }
    return 0;
}

bool AutoLinker::updateIndex(const Lexicon &lexicon)
{
    if (m_lexicon != &lexicon || static_cast<int>(m_books.size()) != lexicon.bookCount())
        return false;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book *book = lexicon.book(slot);
        const BookState &seen = m_books[static_cast<std::size_t>(slot)];
        if (seen.book != book || seen.titlesStamp != book->titlesStamp() ||
            seen.newTitlesSeen > book->newTitles().size())
            return false;
    }
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        BookState &seen = m_books[static_cast<std::size_t>(slot)];
        const std::vector<std::string> &titles = seen.book->newTitles();
        for (; seen.newTitlesSeen < titles.size(); ++seen.newTitlesSeen) {
            const std::string &title = titles[seen.newTitlesSeen];
            if (!title.empty() && !addTitleHash(hashUpper(title), slot))
                return false;
        }
    }
    return true;
}

bool AutoLinker::addTitleHash(std::uint64_t hash, int slot)
{
    // At most half full, as when it is built.
    if ((m_placesUsed + 1) * 2 > m_places.size())
        return false;
    const std::uint64_t bit = (hash >> 32) & (m_titleBits.size() * 64 - 1);
    m_titleBits[bit / 64] |= std::uint64_t{1} << (bit % 64);
    const std::size_t mask = m_places.size() - 1;
    std::size_t at = hash & mask;
    while (m_places[at].hash != 0 && m_places[at].hash != hash)
        at = (at + 1) & mask;
    Place &place = m_places[at];
    if (place.hash == 0) {
        place = Place{hash, slot, 0};
        ++m_placesUsed;
        return true;
    }
    if (holdsSlot(place, slot))
        return true;
    // A new slot list in slot order at the end; the old one stays unused.
    std::vector<std::int32_t> slots{place.firstSlot, slot};
    if (place.moreSlots != 0)
        for (const std::int32_t *s = &m_moreSlots[place.moreSlots]; *s >= 0; ++s)
            slots.push_back(*s);
    std::sort(slots.begin(), slots.end());
    place.firstSlot = slots.front();
    place.moreSlots = static_cast<std::uint32_t>(m_moreSlots.size());
    m_moreSlots.insert(m_moreSlots.end(), slots.begin() + 1, slots.end());
    m_moreSlots.push_back(-1);
    return true;
}

void AutoLinker::buildIndex(const Lexicon &lexicon)
{
    m_lexicon = &lexicon;
    m_books.clear();
    std::size_t titles = 0;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book *book = lexicon.book(slot);
        m_books.push_back({book, book->titlesStamp(), book->newTitles().size()});
        titles += static_cast<std::size_t>(book->entryCount());
    }
    // At most half full, so a word that is no title is told after one or two probes; with room
    // for a quarter more titles, so that typing titles rarely makes it build anew.
    const std::size_t capacity = std::bit_ceil(titles * 2 + titles / 2 + 64);
    m_places.assign(capacity, Place{});
    m_placesUsed = 0;
    m_titleBits.assign(std::bit_ceil(titles * 8 + 64) / 64, 0);
    // Further slots are first chained, newest in front, which keeps the last one at hand; they
    // are then laid out side by side in slot order, so that a lookup reads them in one go.
    struct SlotLink {
        std::int32_t slot;
        std::uint32_t next;
    };
    std::vector<SlotLink> chain(1, SlotLink{-1, 0}); // link 0 stands for "none"

    // Every title, deleted entries and titles not indexed yet included: the index may name a book
    // too many, never one too few, since a term table holds only titles its book had.
    const std::size_t mask = capacity - 1;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        for (const auto &entry : lexicon.book(slot)->entries()) {
            if (entry->title.empty())
                continue;
            const std::uint64_t hash = hashUpper(entry->title);
            const std::uint64_t bit = (hash >> 32) & (m_titleBits.size() * 64 - 1);
            m_titleBits[bit / 64] |= std::uint64_t{1} << (bit % 64);
            std::size_t at = hash & mask;
            while (m_places[at].hash != 0 && m_places[at].hash != hash)
                at = (at + 1) & mask;
            Place &place = m_places[at];
            if (place.hash == 0) {
                place = Place{hash, slot, 0};
                ++m_placesUsed;
                continue;
            }
            const int lastSlot = place.moreSlots != 0 ? chain[place.moreSlots].slot : place.firstSlot;
            if (lastSlot == slot)
                continue;
            chain.push_back({slot, place.moreSlots});
            place.moreSlots = static_cast<std::uint32_t>(chain.size() - 1);
        }
    }
    m_moreSlots.assign(1, -1); // start 0 stands for "none"
    m_moreSlots.reserve(chain.size() * 2);
    for (Place &place : m_places) {
        if (place.moreSlots == 0)
            continue;
        const std::size_t start = m_moreSlots.size();
        for (std::uint32_t i = place.moreSlots; i != 0; i = chain[i].next)
            m_moreSlots.push_back(chain[i].slot);
        std::reverse(m_moreSlots.begin() + static_cast<std::ptrdiff_t>(start), m_moreSlots.end());
        m_moreSlots.push_back(-1);
        place.moreSlots = static_cast<std::uint32_t>(start);
    }
}

bool AutoLinker::mayBeTitle(std::uint64_t hash) const
{
    if (m_titleBits.empty())
        return false;
    const std::uint64_t bit = (hash >> 32) & (m_titleBits.size() * 64 - 1);
    return (m_titleBits[bit / 64] & (std::uint64_t{1} << (bit % 64))) != 0;
}

const AutoLinker::Place *AutoLinker::findHash(std::uint64_t hash) const
{
    if (m_places.empty() || !mayBeTitle(hash))
        return nullptr;
    const std::size_t mask = m_places.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        if (m_places[at].hash == hash)
            return &m_places[at];
        if (m_places[at].hash == 0)
            return nullptr;
    }
}

bool AutoLinker::holdsSlot(const Place &place, int slot) const
{
    if (place.firstSlot == slot)
        return true;
    if (place.moreSlots == 0)
        return false;
    for (const std::int32_t *s = &m_moreSlots[place.moreSlots]; *s >= 0 && *s <= slot; ++s) {
        if (*s == slot)
            return true;
    }
    return false;
}

int AutoLinker::slotOf(const Lexicon &lexicon, const Book &book)
{
    const int slot = slotOfId(book.idBase);
    return lexicon.book(slot) == &book ? slot : -1;
}

std::string autoLink(const Lexicon &lexicon, const Book &currentBook, EntryID id, std::string_view text)
{
    thread_local AutoLinker linker;
    return linker.link(lexicon, currentBook, id, text);
}

} // namespace kiv::core
