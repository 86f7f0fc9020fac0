// The interface thread's part of a background save is the snapshot of each modified book: a copy
// of its header fields and of every entry's title and text. Side by side: the snapshot of a book
// of 50 MB of records (25,000 entries of about 2 KB) and the write that then runs on the worker.
// The snapshot must stay a small fraction of the write.

#include "benchdata.h"
#include "librarydata.h"

#include "core/engine/book.h"
#include "core/shell/saveall.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using kiv::core::Book;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLargeBookBytes = std::size_t{50} << 20;

void BM_SnapshotVersusWriteOfALargeBook(benchmark::State &state)
{
    static std::unique_ptr<Book> large = [] {
        auto book = std::make_unique<Book>();
        book->name = "Gro\xDF" "es Buch";
        kiv::bench::Rng rng(31337);
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < kLargeBookBytes / 2048; ++i)
            titles.push_back(kiv::bench::germanTitle(rng));
        kiv::bench::fillBook(*book, rng, titles, titles, 2048 - 40);
        return book;
    }();
    const std::string path = (std::filesystem::temp_directory_path() / "kiv-bench-snapshot.kiv").string();
    double snapshotSeconds = 0;
    double writeSeconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<Book> snapshot = kiv::core::snapshotForSaving(*large);
        const auto taken = Clock::now();
        if (kiv::core::Status st = snapshot->writeToFile(path); !st)
            kiv::bench::fail(st.message());
        const auto written = Clock::now();
        snapshotSeconds += std::chrono::duration<double>(taken - start).count();
        writeSeconds += std::chrono::duration<double>(written - taken).count();
        state.SetIterationTime(std::chrono::duration<double>(taken - start).count());
    }
    std::filesystem::remove(path);
    const double n = static_cast<double>(state.iterations());
    state.counters["snapshot_ms"] = snapshotSeconds / n * 1e3;
    state.counters["write_ms"] = writeSeconds / n * 1e3;
    state.counters["snapshot_share"] = snapshotSeconds / writeSeconds;
}
BENCHMARK(BM_SnapshotVersusWriteOfALargeBook)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
