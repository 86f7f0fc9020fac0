#include "backlinkindex.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace kiv::core {
namespace {

std::uint64_t pack(EntryID target, EntryID source)
{
    return std::uint64_t{static_cast<std::uint32_t>(target)} << 32 | static_cast<std::uint32_t>(source);
}
EntryID sourceOf(std::uint64_t mention) { return static_cast<EntryID>(mention & 0xFFFFFFFFu); }

void sortUnique(std::vector<std::uint64_t> &mentions)
{
    std::sort(mentions.begin(), mentions.end());
    mentions.erase(std::unique(mentions.begin(), mentions.end()), mentions.end());
}

// The same for mentions appended in the order of their sources, as a build reads them: a stable
// sort by target, sixteen bits at a time, keeps the sources in order within a target. For a
// million mentions it takes a fraction of a general sort, which would be the longest idle slice.
void sortUniqueBySource(std::vector<std::uint64_t> &mentions)
{
    std::vector<std::uint64_t> other(mentions.size());
    for (const int shift : {32, 48}) {
        std::vector<std::size_t> start(65537, 0);
        for (const std::uint64_t m : mentions)
            ++start[((m >> shift) & 0xFFFF) + 1];
        for (std::size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        for (const std::uint64_t m : mentions)
            other[start[(m >> shift) & 0xFFFF]++] = m;
        mentions.swap(other);
    }
    // A text saved during the build was read again out of turn.
    if (!std::is_sorted(mentions.begin(), mentions.end()))
        std::sort(mentions.begin(), mentions.end());
    mentions.erase(std::unique(mentions.begin(), mentions.end()), mentions.end());
}

// A few threads at most: the texts are in memory, more only wait for it.
constexpr int kMaxThreads = 4;

} // namespace

BacklinkIndex::BacklinkIndex(int threads)
{
    if (threads <= 0)
        threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads);
    for (int t = 0; t < threads; ++t) {
        m_linkers.push_back(std::make_unique<AutoLinker>(AutoLinker::IndexUse::Always));
        m_linkers.back()->setRemembersLookups(true);
    }
}

BacklinkIndex::~BacklinkIndex() = default;

std::vector<BacklinkIndex::BookState> BacklinkIndex::stateOf(const Lexicon &lexicon)
{
    std::vector<BookState> state;
    state.reserve(static_cast<std::size_t>(lexicon.bookCount()));
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book *b = lexicon.book(slot);
        state.push_back({b, b->revision(), b->titlesStamp(), b->termsStamp(), b->newTitles().size(), b->entryCount(),
                         b->indexedCount(), b->linkIntra, b->linkOut, b->linkIn, b->removed});
    }
    return state;
}

bool BacklinkIndex::termsFull(const Lexicon &lexicon)
{
    if (!lexicon.indexingDone())
        return false;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book *b = lexicon.book(slot);
        if (!b->removed && b->indexedCount() < b->entryCount())
            return false;
    }
    return true;
}

bool BacklinkIndex::hasWork(const Lexicon &lexicon) const
{
    if (!termsFull(lexicon))
        return false; // the term tables come first; their indexer has the work
    return m_building || !m_ready || m_state != stateOf(lexicon);
}

void BacklinkIndex::restart(const Lexicon &lexicon)
{
    m_building = true;
    m_buildState = stateOf(lexicon);
    m_built.clear();
    m_slot = 0;
    m_index = 0;
    m_booksFromStore = 0;
    m_booksRead = 0;
    m_stored = m_storePath.empty() ? StoredMentions{} : readStoredMentions(m_storePath, lexicon);
    // What a word found may have changed with the library.
    for (auto &linker : m_linkers)
        linker->forgetLookups();
}

bool BacklinkIndex::step(const Lexicon &lexicon, int entries)
{
    if (!hasWork(lexicon))
        return false;
    // A change during the build may have changed links already read: start over.
    if (!m_building || m_buildState != stateOf(lexicon))
        restart(lexicon);
    readOn(lexicon, static_cast<std::size_t>(std::max(entries, 1)));
    if (m_slot >= lexicon.bookCount())
        finish(lexicon);
    return hasWork(lexicon);
}

void BacklinkIndex::readOn(const Lexicon &lexicon, std::size_t entries)
{
    // The entries of this call, in library order.
    struct Place {
        int slot, index;
    };
    std::vector<Place> places;
    places.reserve(std::min<std::size_t>(entries, std::size_t{1} << 20));
    while (places.size() < entries && m_slot < lexicon.bookCount()) {
        const auto slot = static_cast<std::size_t>(m_slot);
        if (m_index == 0 && slot < m_stored.known.size() && m_stored.known[slot]) {
            // The book's file is the one the store was made from, and no title changed since.
            if (!places.empty())
                break; // its mentions come after those of the entries before it
            m_built.insert(m_built.end(), m_stored.bySlot[slot].begin(), m_stored.bySlot[slot].end());
            m_stored.bySlot[slot] = {};
            ++m_booksFromStore;
            ++m_slot;
            continue;
        }
        if (m_index >= lexicon.book(m_slot)->entryCount()) {
            ++m_slot;
            m_index = 0;
            continue;
        }
        if (m_index == 0)
            ++m_booksRead;
        places.push_back({m_slot, m_index++});
    }
    if (places.empty())
        return;

    // Runs of about equal text, one per thread, so that no thread waits long for another.
    const std::size_t threads = std::min(m_linkers.size(), places.size());
    std::vector<std::size_t> bytesBefore(places.size() + 1, 0);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Entry *e = lexicon.book(places[i].slot)->entryAt(places[i].index);
        bytesBefore[i + 1] = bytesBefore[i] + (e ? e->text.size() : 0) + 64;
    }
    std::vector<std::size_t> cut(threads + 1, places.size());
    cut[0] = 0;
    for (std::size_t t = 1; t < threads; ++t)
        cut[t] = static_cast<std::size_t>(
            std::lower_bound(bytesBefore.begin(), bytesBefore.end(), bytesBefore.back() * t / threads) -
            bytesBefore.begin());

    std::vector<std::vector<std::uint64_t>> found(threads);
    std::vector<std::exception_ptr> failed(threads);
    const auto work = [&](std::size_t t) {
        try {
            AutoLinker &linker = *m_linkers[t];
            linker.prepare(lexicon);
            found[t].reserve((cut[t + 1] - cut[t]) * 16);
            for (std::size_t i = cut[t]; i < cut[t + 1]; ++i)
                read(lexicon, linker, places[i].slot, places[i].index, found[t]);
        } catch (...) {
            failed[t] = std::current_exception();
        }
    };
    {
        // The library is only read meanwhile, and the caller waits for every thread.
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work, t);
        work(0);
    }
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
    for (const auto &part : found)
        m_built.insert(m_built.end(), part.begin(), part.end());
}

void BacklinkIndex::finish(const Lexicon &lexicon)
{
    sortUniqueBySource(m_built);
    // A cache: when it cannot be written, the next start reads the texts again.
    if (!m_storePath.empty() && m_booksRead > 0)
        (void)writeStoredMentions(m_storePath, lexicon, m_built);
    m_stored = StoredMentions{};
    m_built.shrink_to_fit();
    m_mentions.swap(m_built);
    m_built = std::vector<std::uint64_t>();
    m_state = std::move(m_buildState);
    m_building = false;
    m_ready = true;
    ++m_generation;
}

void BacklinkIndex::build(const Lexicon &lexicon)
{
    restart(lexicon);
    std::size_t entries = 0;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot)
        entries += static_cast<std::size_t>(lexicon.book(slot)->entryCount());
    m_built.reserve(entries * 12);
    while (m_slot < lexicon.bookCount())
        readOn(lexicon, entries);
    finish(lexicon);
}

void BacklinkIndex::read(const Lexicon &lexicon, AutoLinker &linker, int slot, int index,
                         std::vector<std::uint64_t> &out)
{
    const Book &book = *lexicon.book(slot);
    const Entry *entry = book.entryAt(index);
    if (book.removed || !entry || entry->deleted)
        return;
    struct Sink {
        const Lexicon *lexicon;
        std::vector<std::uint64_t> *out;
        EntryID source;
        std::size_t first;
    } sink{&lexicon, &out, book.idOfIndex(index), out.size()};
    linker.scanPrepared(
        lexicon, book, sink.source, entry->text,
        [](void *context, std::size_t, std::size_t, EntryID target) {
            auto &s = *static_cast<Sink *>(context);
            if (target <= 0)
                return true;
            // A deleted book keeps its term table for the run, but it is no longer a place to go.
            const Book *into = s.lexicon->bookOf(target);
            if (!into || into->removed)
                return true;
            const std::uint64_t mention = pack(target, s.source);
            // A word often repeats within one text: the last few mentions catch most of it.
            const std::size_t from = s.out->size() > s.first + 8 ? s.out->size() - 8 : s.first;
            if (std::find(s.out->begin() + static_cast<std::ptrdiff_t>(from), s.out->end(), mention) ==
                s.out->end())
                s.out->push_back(mention);
            return true;
        },
        &sink);
}

void BacklinkIndex::textChanged(const Lexicon &lexicon, EntryID id)
{
    const Book *book = lexicon.bookOf(id);
    if (!book)
        return;
    const int slot = slotOfId(book->idBase);
    const int index = book->indexOfId(id);
    // The store holds the old text's mentions: the book is read instead when the build gets there.
    if (m_building && slot >= m_slot && static_cast<std::size_t>(slot) < m_stored.known.size())
        m_stored.known[static_cast<std::size_t>(slot)] = false;
    if (m_building && (slot < m_slot || (slot == m_slot && index < m_index))) {
        // The build read the old text: take the entry out and read it again.
        std::erase_if(m_built, [id](std::uint64_t m) { return sourceOf(m) == id; });
        m_linkers.front()->prepare(lexicon);
        read(lexicon, *m_linkers.front(), slot, index, m_built);
    }
    if (!m_ready)
        return;
    std::erase_if(m_mentions, [id](std::uint64_t m) { return sourceOf(m) == id; });
    std::vector<std::uint64_t> added;
    // What the last build remembered may be out of date by now; a running build's is not, since
    // any other change makes it start over.
    AutoLinker &linker = *m_linkers.front();
    if (!m_building)
        linker.forgetLookups();
    linker.prepare(lexicon);
    read(lexicon, linker, slot, index, added);
    sortUnique(added);
    const auto middle = static_cast<std::ptrdiff_t>(m_mentions.size());
    m_mentions.insert(m_mentions.end(), added.begin(), added.end());
    std::inplace_merge(m_mentions.begin(), m_mentions.begin() + middle, m_mentions.end());
    ++m_generation;
    // A saved text marks its book modified; that change is now in the index.
    const auto now = stateOf(lexicon);
    if (slot >= 0 && static_cast<std::size_t>(slot) < m_state.size() && now.size() == m_state.size()) {
        BookState before = m_state[static_cast<std::size_t>(slot)];
        before.revision = now[static_cast<std::size_t>(slot)].revision;
        if (before == now[static_cast<std::size_t>(slot)])
            m_state[static_cast<std::size_t>(slot)] = before;
    }
    if (m_building && m_buildState.size() == now.size()) {
        BookState before = m_buildState[static_cast<std::size_t>(slot)];
        before.revision = now[static_cast<std::size_t>(slot)].revision;
        if (before == now[static_cast<std::size_t>(slot)])
            m_buildState[static_cast<std::size_t>(slot)] = before;
    }
}

std::vector<EntryID> BacklinkIndex::sourcesOf(EntryID target) const
{
    std::vector<EntryID> sources;
    auto at = std::lower_bound(m_mentions.begin(), m_mentions.end(), pack(target, 0));
    for (; at != m_mentions.end() && (*at >> 32) == static_cast<std::uint32_t>(target); ++at)
        sources.push_back(sourceOf(*at));
    return sources;
}

} // namespace kiv::core
