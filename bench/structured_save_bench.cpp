// Writing a structured book whose entries form one long chain (every entry below the one before)
// against a plain book of the same entries. Each parent reference becomes a position in the file,
// so this shows whether that mapping stays linear. Goal: ratio chained / flat close to 1.

#include "core/engine/book.h"
#include "core/engine/bookformat.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using kiv::core::Book;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 60000;

std::unique_ptr<Book> makeBook(bool chained)
{
    auto book = std::make_unique<Book>();
    book->name = chained ? "Kette" : "Flach";
    book->structured = chained;
    for (int i = 0; i < kEntries; ++i) {
        std::unique_ptr<kiv::core::Entry> entry = book->makeEntry();
        entry->title = "Eintrag " + std::to_string(i);
        entry->text = "Text von Eintrag " + std::to_string(i);
        if (chained && i > 0)
            kiv::core::asStruct(*entry)->parent = book->idOfIndex(i - 1);
        (void)book->addEntry(std::move(entry));
    }
    // A few deleted entries, so the positions in the file differ from the list positions.
    for (int i = 10; i < kEntries; i += 1000)
        book->entryAt(i)->deleted = true;
    return book;
}

double buildSeconds(const Book &book)
{
    std::string records;
    const auto start = Clock::now();
    benchmark::DoNotOptimize(kiv::core::bookformat::buildRecordData(book, records));
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_RecordDataChainedVersusFlat(benchmark::State &state)
{
    static const std::unique_ptr<Book> flat = makeBook(false);
    static const std::unique_ptr<Book> chained = makeBook(true);
    double flatSeconds = 0;
    double chainedSeconds = 0;
    for (auto _ : state) {
        flatSeconds += buildSeconds(*flat);
        chainedSeconds += buildSeconds(*chained);
        state.SetIterationTime(chainedSeconds);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["flat_ms"] = flatSeconds / n * 1e3;
    state.counters["chained_ms"] = chainedSeconds / n * 1e3;
    state.counters["ratio"] = chainedSeconds / flatSeconds;
}
BENCHMARK(BM_RecordDataChainedVersusFlat)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
