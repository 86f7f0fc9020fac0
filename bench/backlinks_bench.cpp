// The index behind "Erwähnt in" for the generated library of 50 books with 2,000 entries each:
// building it next to filling all term tables, measured side by side in the same iterations so
// that the load of a shared machine touches both alike; the longest idle slice while it is made
// in the background; the same when the index was kept from the run before; and answering the
// panel for an entry.

#include "librarydata.h"

#include "core/backlinks/backlinkindex.h"
#include "core/backlinks/backlinkrows.h"
#include "core/engine/lexicon.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

using namespace kiv::core;

namespace {

constexpr int kBooks = 50;
constexpr int kEntries = 2000;

struct Library {
    kiv::bench::GeneratedLibrary files{"backlinks_bench", kBooks, kEntries};
    Lexicon lexicon;

    Library()
    {
        lexicon.loadFolder(files.folder);
        for (int slot = 0; slot < lexicon.bookCount(); ++slot)
            if (!lexicon.book(slot)->load())
                kiv::bench::fail("a generated book could not be read");
        fillTermTables();
    }

    void fillTermTables()
    {
        lexicon.indexBook = 0;
        lexicon.indexPos = 0;
        while (!lexicon.indexingDone())
            lexicon.indexStep();
    }
};

Library &library()
{
    static Library lib;
    return lib;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration fills every term table anew, then builds the index; the counters give both
// times and their ratio.
void BM_BuildNextToTermTables(benchmark::State &state)
{
    Library &lib = library();
    double fill = 0, build = 0;
    std::size_t mentions = 0, bytes = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        lib.fillTermTables();
        fill += msSince(start);
        start = std::chrono::steady_clock::now();
        BacklinkIndex index;
        index.build(lib.lexicon);
        build += msSince(start);
        mentions = index.mentionCount();
        bytes = index.memoryBytes();
        benchmark::DoNotOptimize(index);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["termtables_ms"] = fill / n;
    state.counters["backlinks_ms"] = build / n;
    state.counters["ratio"] = build / fill;
    state.counters["mentions"] = static_cast<double>(mentions);
    state.counters["bytes_per_mention"] = static_cast<double>(bytes) / static_cast<double>(mentions);
}
BENCHMARK(BM_BuildNextToTermTables)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same at a later start: the index kept from the run before, every book's file unchanged.
void BM_KeptNextToTermTables(benchmark::State &state)
{
    Library &lib = library();
    const std::string store = lib.files.folder + "erwaehnt.idx";
    {
        BacklinkIndex first;
        first.keepBetweenRuns(store);
        first.build(lib.lexicon);
    }
    double fill = 0, build = 0;
    int fromStore = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        lib.fillTermTables();
        fill += msSince(start);
        start = std::chrono::steady_clock::now();
        BacklinkIndex index;
        index.keepBetweenRuns(store);
        index.build(lib.lexicon);
        build += msSince(start);
        fromStore = index.booksFromStore();
        benchmark::DoNotOptimize(index);
    }
    if (fromStore != kBooks)
        kiv::bench::fail("the kept index was not taken");
    const auto n = static_cast<double>(state.iterations());
    state.counters["termtables_ms"] = fill / n;
    state.counters["backlinks_ms"] = build / n;
    state.counters["ratio"] = build / fill;
}
BENCHMARK(BM_KeptNextToTermTables)->Unit(benchmark::kMillisecond)->Iterations(3);

// The index made as the idle handler makes it: 200 entries a call; the longest call counts.
void BM_IdleSlices(benchmark::State &state)
{
    Library &lib = library();
    double longest = 0;
    std::size_t calls = 0;
    for (auto _ : state) {
        BacklinkIndex index;
        for (bool more = true; more;) {
            const auto start = std::chrono::steady_clock::now();
            more = index.step(lib.lexicon);
            longest = std::max(longest, msSince(start));
            ++calls;
        }
    }
    state.counters["longest_call_ms"] = longest;
    state.counters["calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleSlices)->Unit(benchmark::kMillisecond)->Iterations(1);

// The panel's rows for entries of every book, the most mentioned ones included.
void BM_PanelRows(benchmark::State &state)
{
    Library &lib = library();
    static BacklinkIndex index;
    if (!index.isReady())
        index.build(lib.lexicon);
    std::vector<EntryID> targets;
    kiv::bench::Rng rng(77);
    for (int i = 0; i < 256; ++i) {
        const Book *book = lib.lexicon.book(static_cast<int>(rng.below(kBooks)));
        targets.push_back(book->idOfIndex(static_cast<int>(rng.below(kEntries))));
    }
    std::size_t at = 0, rows = 0, most = 0;
    for (auto _ : state) {
        const auto found = backlinkRows(lib.lexicon, index, targets[at++ % targets.size()]);
        rows += found.size();
        most = std::max(most, found.size());
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows_mean"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
    state.counters["rows_most"] = static_cast<double>(most);
}
BENCHMARK(BM_PanelRows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
