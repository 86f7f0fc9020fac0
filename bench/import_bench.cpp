// Importing a 100 MB CSV file (60,000 records of about 1.7 KB, five fields) into a new book,
// without saving, against `cat FILE >/dev/null` and `LC_ALL=C wc -l FILE` over the same file in
// the page cache; and the preview refresh that one keystroke in the separator or keyword box
// causes. The rates and the ratios are printed after the table.

#include "core/engine/book.h"
#include "core/engine/entryid.h"
#include "core/import/importjob.h"
#include "core/import/textpreview.h"
#include "core/import/textrecordsource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kiv;

constexpr int kRecords = 60000;

struct SourceFile {
    std::string path;
    std::size_t bytes = 0;

    SourceFile()
    {
        path = (std::filesystem::temp_directory_path() / ("kiv-import-bench-" + std::to_string(::getpid()) + ".csv"))
                   .string();
        static const char *const words[] = {"Herz",   "Lunge",  "Leber", "Niere",    "Muskel", "Blut",
                                            "Gef\xE4\xDF", "Zelle", "Gewebe", "Stoffwechsel", "und", "die",
                                            "der",    "mit",    "f\xFCr", "Behandlung", "Therapie", "Befund"};
        std::mt19937 rng(42);
        std::string text;
        text.reserve(std::size_t{105} << 20);
        auto phrase = [&](std::size_t length) {
            const std::size_t start = text.size();
            while (text.size() - start < length) {
                text += words[rng() % (sizeof words / sizeof *words)];
                text += ' ';
            }
        };
        for (int r = 0; r < kRecords; ++r) {
            phrase(24); // title
            for (int f = 0; f < 4; ++f) {
                text += ';';
                phrase(410);
            }
            text += "\r\n";
        }
        bytes = text.size();
        std::FILE *out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size())
            std::abort();
        std::fclose(out);
    }
    ~SourceFile() { std::remove(path.c_str()); }
};

SourceFile &source()
{
    static SourceFile file;
    return file;
}

core::ImportMapping mapping()
{
    core::ImportMapping m = core::ImportMapping::allToTitle(5);
    for (int n = 1; n < 5; ++n)
        m.fields[static_cast<std::size_t>(n)].target = core::ImportTarget::Text;
    return m;
}

void BM_ImportNewBook(benchmark::State &state)
{
    const SourceFile &file = source();
    int entries = 0;
    for (auto _ : state) {
        core::TextFormat format;
        core::TextRecordSource records(file.path, format, false);
        if (!records.open())
            state.SkipWithError("the source cannot be read");
        core::Book book;
        core::ImportJob job(records, mapping(), core::kMaxEntriesPerBook);
        job.runToEnd();
        job.commit(book, core::ImportMode::NewBook);
        entries = book.entryCount();
        state.PauseTiming(); // freeing the book is not part of the import
        book.clear();
        state.ResumeTiming();
    }
    state.counters["entries"] = entries;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_ImportNewBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void runCommand(benchmark::State &state, const std::string &command)
{
    const SourceFile &file = source();
    if (std::system(command.c_str()) != 0) // also warms the page cache
        state.SkipWithError("the command cannot be run");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the command failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}

void BM_Cat(benchmark::State &state) { runCommand(state, "cat '" + source().path + "' >/dev/null"); }
BENCHMARK(BM_Cat)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WcLines(benchmark::State &state) { runCommand(state, "LC_ALL=C wc -l '" + source().path + "' >/dev/null"); }
BENCHMARK(BM_WcLines)->UseManualTime()->Unit(benchmark::kMillisecond);

// One keystroke: the previews of steps 1 and 2 read the beginning of the file again.
// 0: lines and the separator ";"; 1: records starting with "#", which the file never holds.
void BM_PreviewRefresh(benchmark::State &state)
{
    const SourceFile &file = source();
    core::TextFormat format;
    if (state.range(0) == 1) {
        format.keywordRecords = true;
        format.keyword = "#";
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        const core::TextPreview preview = core::readTextPreview(file.path, format, mapping());
        rows = preview.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PreviewRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;    // wall milliseconds per run
    std::map<std::string, double> cpuTimes; // processor milliseconds of this process per run
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double mb = static_cast<double>(source().bytes) / 1e6;
    const char *import = "BM_ImportNewBook/real_time";
    const char *cat = "BM_Cat/manual_time";
    const char *wc = "BM_WcLines/manual_time";
    if (reporter.times.count(import) && reporter.times.count(cat) && reporter.times.count(wc)) {
        auto rate = [&](const char *name) { return mb / (reporter.times[name] / 1e3); };
        std::printf("%.1f MB: import %.0f MB/s, cat %.0f MB/s, wc -l %.0f MB/s; import takes %.1f times cat and "
                    "%.1f times wc -l\n",
                    mb, rate(import), rate(cat), rate(wc), reporter.times[import] / reporter.times[cat],
                    reporter.times[import] / reporter.times[wc]);
        // On a shared machine the wall time of the import swings with the others' load.
        std::printf("import by its own processor time: %.0f MB/s\n", mb / (reporter.cpuTimes[import] / 1e3));
    }
    return 0;
}
