#pragma once

#include "backlinkstore.h"

#include "core/engine/entryid.h"
#include "core/topic/autolinker.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// For every entry, the entries whose text links to it as the display links it. The texts are
// read with the display's own linker, so whole words, the books' link options and the order in
// which books are asked come out exactly as shown.
//
// A mention is one pair of target and source, packed into 8 bytes and kept sorted by target, so
// an answer is one binary search. The index is made in slices during idle time, once the term
// tables are full, and made anew whenever a book's entries, titles or link options change: a
// new title can turn words of any entry into links. Until the new one is complete, the old one
// answers. A text saved by the user is put in at once through textChanged(), without a rebuild.
class BacklinkIndex {
public:
    // `threads` read the texts side by side (0: one per processor, a few at most); the result is
    // the same for any number.
    explicit BacklinkIndex(int threads = 0);
    ~BacklinkIndex();

    // One idle slice: reads at most `entries` entries. Does nothing while the term tables are
    // still being filled. Returns whether work remains.
    bool step(const Lexicon &lexicon, int entries = 200);
    // Whether step() would find work.
    bool hasWork(const Lexicon &lexicon) const;
    // Builds the whole index at once (for the tool and tests); the term tables must be full.
    void build(const Lexicon &lexicon);

    // Keeps the index in this file between runs: a build takes from it what is still true and
    // writes it anew when complete. Empty: not kept.
    void keepBetweenRuns(std::string path) { m_storePath = std::move(path); }
    // How many books the last build took from the file instead of reading their texts.
    int booksFromStore() const { return m_booksFromStore; }

    // The entry's text changed and nothing else: reads it again in place.
    void textChanged(const Lexicon &lexicon, EntryID id);

    // The entries linking to `target`, in library order; empty while nothing was built.
    std::vector<EntryID> sourcesOf(EntryID target) const;
    // A complete index exists (it may be about to be made anew).
    bool isReady() const { return m_ready; }
    // Changes whenever the answers may have changed.
    std::uint64_t generation() const { return m_generation; }
    std::size_t mentionCount() const { return m_mentions.size(); }
    std::size_t memoryBytes() const { return m_mentions.capacity() * sizeof(std::uint64_t); }

private:
    // What the index was made from, per book: any difference means the links may have changed.
    struct BookState {
        const Book *book = nullptr;
        std::uint64_t revision = 0;
        std::uint64_t titlesStamp = 0;
        std::uint64_t termsStamp = 0;
        std::size_t newTitles = 0;
        int entryCount = 0;
        int indexedCount = 0;
        bool linkIntra = false, linkOut = false, linkIn = false, removed = false;
        bool operator==(const BookState &) const = default;
    };
    static std::vector<BookState> stateOf(const Lexicon &lexicon);
    static bool termsFull(const Lexicon &lexicon);
    void restart(const Lexicon &lexicon);
    // Appends the mentions made by the entry at `index` of the book at `slot`; `linker` has been
    // prepared for the library as it stands.
    static void read(const Lexicon &lexicon, AutoLinker &linker, int slot, int index,
                     std::vector<std::uint64_t> &out);
    // Reads the entries from (m_slot, m_index) on, at most `entries` of them, on the threads, and
    // appends their mentions to m_built in library order.
    void readOn(const Lexicon &lexicon, std::size_t entries);
    void finish(const Lexicon &lexicon);

    std::vector<std::uint64_t> m_mentions; // target << 32 | source, sorted
    std::vector<BookState> m_state;        // of the library m_mentions was made from
    bool m_ready = false;
    std::uint64_t m_generation = 0;

    // The index being made: the library it reads and where it stands.
    bool m_building = false;
    std::vector<BookState> m_buildState;
    std::vector<std::uint64_t> m_built;
    int m_slot = 0;
    int m_index = 0;

    std::string m_storePath;
    StoredMentions m_stored; // what the file held for the library the build reads
    int m_booksFromStore = 0;
    int m_booksRead = 0;

    // One linker per thread; the first also serves textChanged(). Each remembers its lookups
    // during a build, which is why a build starts over after any change of the library.
    std::vector<std::unique_ptr<AutoLinker>> m_linkers;
};

} // namespace kiv::core
