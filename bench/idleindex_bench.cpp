// How long one call of the idle handler keeps the event loop busy while it fills the term
// tables of a library of 50 books with 2,000 entries each, and while it indexes an edited book
// again. Input waits for at most one such call, so the longest call is the figure that counts.

#include "benchdata.h"

#include "core/engine/lexicon.h"
#include "core/shell/idleindexer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kiv::core;
using kiv::bench::Rng;

namespace {

constexpr int kBooks = 50;
constexpr int kEntries = 2000;

std::unique_ptr<Lexicon> makeLibrary()
{
    auto lexicon = std::make_unique<Lexicon>();
    Rng rng(4711);
    for (int b = 0; b < kBooks; ++b) {
        auto book = std::make_unique<Book>();
        book->name = "Buch " + std::to_string(b);
        for (int i = 0; i < kEntries; ++i) {
            auto e = book->makeEntry();
            e->title = kiv::bench::germanTitle(rng);
            if (!book->addEntry(std::move(e)))
                std::abort();
        }
        book->modified = false;
        lexicon->addBook(std::move(book));
    }
    return lexicon;
}

// Every call of every run. A run makes the same sequence of calls each time, so the smallest time
// seen for the k-th call of a run is that call's own cost, free of the scheduler's interruptions
// on a shared machine (which put single calls at 4 ms, a whole tick).
struct Slices {
    std::vector<double> micros;   // wall time of every call
    std::vector<double> bestByCall; // per position in the run: the smallest time seen
    std::size_t position = 0;

    void startRun() { position = 0; }
    void add(double us)
    {
        micros.push_back(us);
        if (position >= bestByCall.size())
            bestByCall.push_back(us);
        else
            bestByCall[position] = std::min(bestByCall[position], us);
        ++position;
    }

    void report(benchmark::State &state)
    {
        if (micros.empty())
            return;
        std::sort(micros.begin(), micros.end());
        double sum = 0;
        for (double m : micros)
            sum += m;
        state.counters["max_us"] = micros.back();
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["mean_us"] = sum / static_cast<double>(micros.size());
        state.counters["slowest_call_us"] = *std::max_element(bestByCall.begin(), bestByCall.end());
        state.counters["calls"] = static_cast<double>(micros.size()) / static_cast<double>(state.iterations());
    }
};

// Calls the handler until it is done, timing every call.
void runToDone(IdleIndexer &indexer, Lexicon &lexicon, Slices &slices)
{
    using Clock = std::chrono::steady_clock;
    slices.startRun();
    for (;;) {
        const auto start = Clock::now();
        const bool done = indexer.idle(lexicon, false).done;
        slices.add(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (done)
            return;
    }
}

// The whole first pass over the library, as after start-up.
void BM_IdleIndex_FirstPass(benchmark::State &state)
{
    auto lexicon = makeLibrary();
    Slices slices;
    for (auto _ : state) {
        state.PauseTiming();
        lexicon->indexBook = 0;
        lexicon->indexPos = 0;
        IdleIndexer indexer;
        state.ResumeTiming();
        runToDone(indexer, *lexicon, slices);
    }
    slices.report(state);
}
BENCHMARK(BM_IdleIndex_FirstPass)->Unit(benchmark::kMillisecond);

// One entry of one book edited after the pass: that book is indexed again.
void BM_IdleIndex_AfterEdit(benchmark::State &state)
{
    auto lexicon = makeLibrary();
    IdleIndexer indexer;
    Slices warmup;
    runToDone(indexer, *lexicon, warmup);
    Slices slices;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Book &book = *lexicon->book(round++ % kBooks);
        book.entryAt(7)->title += "x";
        book.markModified();
        state.ResumeTiming();
        runToDone(indexer, *lexicon, slices);
    }
    slices.report(state);
}
BENCHMARK(BM_IdleIndex_AfterEdit)->Unit(benchmark::kMicrosecond);

// The handler once all is done: the clock and the check for edited books.
void BM_IdleIndex_Done(benchmark::State &state)
{
    auto lexicon = makeLibrary();
    IdleIndexer indexer;
    Slices warmup;
    runToDone(indexer, *lexicon, warmup);
    for (auto _ : state)
        benchmark::DoNotOptimize(indexer.idle(*lexicon, false));
}
BENCHMARK(BM_IdleIndex_Done);

} // namespace

BENCHMARK_MAIN();
