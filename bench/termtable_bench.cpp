// Term tables of a library of 50 books with 2,000 titles each, filled by the idle indexer and
// queried with the words of running text the way the book view does: every word upper-cased,
// most of them not terms.

#include "benchdata.h"

#include "core/engine/asciicase.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/engine/termtable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kiv::core;

constexpr int kBooks = 50;
constexpr int kTitlesPerBook = 2000;
constexpr std::size_t kWords = std::size_t{1} << 20; // about a million; a power of two wraps cheaply
constexpr int kTermPercent = 7;                      // share of the text's words drawn from the titles

struct Library {
    Lexicon lexicon;
    std::vector<std::string> bookWords;    // text whose terms come from book 0
    std::vector<std::string> libraryWords; // text whose terms come from any book

    Library()
    {
        kiv::bench::Rng rng(20240611);
        std::vector<std::string> bookTerms;
        std::vector<std::string> allTerms;
        for (int b = 0; b < kBooks; ++b) {
            auto book = std::make_unique<Book>();
            for (int i = 0; i < kTitlesPerBook; ++i) {
                auto entry = std::make_unique<Entry>();
                entry->title = kiv::bench::germanTitle(rng);
                allTerms.push_back(entry->title);
                if (b == 0)
                    bookTerms.push_back(entry->title);
                (void)book->addEntry(std::move(entry));
            }
            lexicon.addBook(std::move(book));
        }
        index();
        bookWords = text(rng, bookTerms);
        libraryWords = text(rng, allTerms);
    }

    // The idle indexer from the start, 100 titles per step.
    void index()
    {
        lexicon.indexBook = 0;
        lexicon.indexPos = 0;
        while (!lexicon.indexingDone())
            lexicon.indexStep();
    }

    static std::vector<std::string> text(kiv::bench::Rng &rng, const std::vector<std::string> &terms)
    {
        std::vector<std::string> words;
        words.reserve(kWords);
        for (std::size_t i = 0; i < kWords; ++i)
            words.push_back(upperAscii(kiv::bench::germanTextWord(rng, terms, kTermPercent)));
        return words;
    }
};

Library &library()
{
    static Library lib;
    return lib;
}

// Indexing the whole library; each book's first step empties its table, which gives its
// memory back, so every iteration builds the tables from nothing.
void BM_IndexLibrary(benchmark::State &state)
{
    Library &lib = library();
    for (auto _ : state) {
        lib.index();
        benchmark::ClobberMemory();
    }
    std::size_t nodes = 0;
    std::size_t bytes = 0;
    for (int b = 0; b < lib.lexicon.bookCount(); ++b) {
        const TermTable &t = lib.lexicon.book(b)->terms();
        nodes += static_cast<std::size_t>(t.nodeCount());
        bytes += t.memoryBytes();
    }
    state.counters["titles"] = kBooks * kTitlesPerBook;
    state.counters["nodesPerBook"] = static_cast<double>(nodes) / kBooks;
    state.counters["bytesPerNode"] = static_cast<double>(bytes) / static_cast<double>(nodes);
    state.counters["kBytesPerBook"] = static_cast<double>(bytes) / kBooks / 1024.0;
    state.counters["timePerTitle"] = benchmark::Counter(
        kBooks * kTitlesPerBook, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IndexLibrary)->Unit(benchmark::kMillisecond);

// One lookup per iteration, so the reported time is nanoseconds per word.
void BM_FindTermInOneBook(benchmark::State &state)
{
    Library &lib = library();
    const Book &book = *lib.lexicon.book(0);
    std::size_t i = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        const EntryID id = book.findTerm(lib.bookWords[i++ & (kWords - 1)]);
        hits += id != 0;
        benchmark::DoNotOptimize(id);
    }
    state.counters["hitPercent"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindTermInOneBook);

void BM_FindTermInLibrary(benchmark::State &state)
{
    Library &lib = library();
    std::size_t i = 0;
    std::size_t hits = 0;
    for (auto _ : state) {
        const EntryID id = lib.lexicon.findTermInLibrary(lib.libraryWords[i++ & (kWords - 1)]);
        hits += id != 0;
        benchmark::DoNotOptimize(id);
    }
    state.counters["hitPercent"] = 100.0 * static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindTermInLibrary);

// The same word stream against an empty table: the cost of the loop and of reaching the words,
// to subtract from the figures above.
void BM_LoopOverhead(benchmark::State &state)
{
    Library &lib = library();
    const TermTable empty;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int32_t v = empty.find(lib.bookWords[i++ & (kWords - 1)]);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_LoopOverhead);

} // namespace

BENCHMARK_MAIN();
