// Searching a library of 100 MB of entry text for a rare word of eight letters, against
// `LC_ALL=C grep -c -i -F` over the same texts written to a file that sits in the page cache.
// Two needles: one whose first and last letters are rare in German text, one whose are common
// (more candidates to check). The ratio to grep is printed at the end of the run.

#include "benchdata.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/search/librarysearch.h"

#include <benchmark/benchmark.h>

#include <emmintrin.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kiv;

constexpr std::size_t kLibraryBytes = std::size_t{100} << 20;
constexpr int kBooks = 50;
constexpr const char *kNeedles[] = {"zwieback", "schnecke"};

struct Library {
    core::Lexicon lexicon;
    std::size_t textBytes = 0; // titles and texts
    std::string exportPath;

    ~Library()
    {
        if (!exportPath.empty())
            std::remove(exportPath.c_str());
    }
};

std::string makeText(bench::Rng &rng, std::size_t bytes)
{
    static const std::vector<std::string> noTerms;
    std::string text;
    text.reserve(bytes + 32);
    int sentence = 0;
    while (text.size() < bytes) {
        std::string word = bench::germanTextWord(rng, noTerms, 0);
        if (rng.percent(3))
            word = "<B>" + word + "</B>";
        text += word;
        if (++sentence % 12 == 0)
            text += rng.percent(20) ? ".<br>" : ". ";
        else
            text += rng.percent(6) ? ", " : " ";
    }
    return text;
}

Library &library()
{
    static const std::unique_ptr<Library> lib = [] {
        auto owned = std::make_unique<Library>();
        Library &l = *owned;
        bench::Rng rng(20240612);
        // Books filled one after another, as loading does, with entries of 300 to 3,000 bytes;
        // every 2,000th entry holds one of the needles.
        int count = 0;
        for (int b = 0; b < kBooks; ++b) {
            auto book = std::make_unique<core::Book>();
            book->name = "Buch " + std::to_string(b);
            const std::size_t bookEnd = kLibraryBytes / kBooks * static_cast<std::size_t>(b + 1);
            while (l.textBytes < bookEnd) {
                auto entry = std::make_unique<core::Entry>();
                entry->title = bench::germanTitle(rng);
                entry->text = makeText(rng, 300 + rng.below(2700));
                if (++count % 2000 == 0)
                    entry->text.insert(entry->text.size() / 2, count % 4000 ? " Zwieback " : " Schnecke ");
                l.textBytes += entry->title.size() + entry->text.size();
                (void)book->addEntry(std::move(entry));
            }
            l.lexicon.addBook(std::move(book));
        }

        char path[] = "/tmp/kiv-search-bench-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
        l.exportPath = path;
        std::ofstream out(l.exportPath, std::ios::binary);
        for (int slot = 0; slot < l.lexicon.bookCount(); ++slot) {
            for (const auto &entry : l.lexicon.book(slot)->entries())
                out << entry->title << '\t' << entry->text << '\n';
        }
        return owned;
    }();
    return *lib;
}

void BM_SearchLibrary(benchmark::State &state)
{
    Library &lib = library();
    const char *needle = kNeedles[state.range(0)];
    core::SearchResult result;
    for (auto _ : state) {
        result = core::searchLibrary(lib.lexicon, nullptr, core::SearchScope::AllBooks, needle);
        benchmark::DoNotOptimize(result.matches);
    }
    state.SetLabel(needle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lib.textBytes));
    state.counters["hits"] = static_cast<double>(result.matches);
}
BENCHMARK(BM_SearchLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: touching every byte of the same texts once, with the same 16-byte loads.
void BM_ReadEveryByte(benchmark::State &state)
{
    Library &lib = library();
    for (auto _ : state) {
        __m128i acc = _mm_setzero_si128();
        for (int slot = 0; slot < lib.lexicon.bookCount(); ++slot) {
            for (const auto &entry : lib.lexicon.book(slot)->entries()) {
                const std::string &t = entry->text;
                std::size_t i = 0;
                for (; i + 16 <= t.size(); i += 16)
                    acc = _mm_or_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i *>(t.data() + i)));
                for (; i < t.size(); ++i)
                    acc = _mm_or_si128(acc, _mm_set1_epi8(t[i]));
            }
        }
        benchmark::DoNotOptimize(acc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lib.textBytes));
}
BENCHMARK(BM_ReadEveryByte)->Unit(benchmark::kMillisecond);

// grep as the user would run it; the time includes starting the process, about a millisecond.
// Its output goes through a pipe: with stdout on /dev/null grep would stop at the first match.
long runGrep(const std::string &command)
{
    std::FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    long count = -1;
    if (std::fscanf(pipe, "%ld", &count) != 1)
        count = -1;
    pclose(pipe);
    return count;
}

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall time per run; grep's own processor time (user and system, from the finished children)
// goes into the "cpu_ms" counter, which stays fair when other processes share the machine.
void BM_Grep(benchmark::State &state)
{
    Library &lib = library();
    const char *needle = kNeedles[state.range(0)];
    const std::string command = std::string("LC_ALL=C grep -c -i -F ") + needle + " '" + lib.exportPath + "'";
    long count = runGrep(command); // warms the page cache
    if (count < 0)
        state.SkipWithError("grep cannot be started");
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        count = runGrep(command);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetLabel(needle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lib.textBytes));
    state.counters["hits"] = static_cast<double>(count);
    state.counters["cpu_ms"] = (childCpuSeconds() - cpuBefore) * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Grep)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Remembers each run's time per iteration, so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
            const auto cpu = run.counters.find("cpu_ms");
            cpuTimes[run.benchmark_name()] = cpu != run.counters.end() ? cpu->second.value : run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;    // wall milliseconds per run
    std::map<std::string, double> cpuTimes; // processor milliseconds per run
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double gb = static_cast<double>(library().textBytes) / 1e9;
    for (int i = 0; i < 2; ++i) {
        const std::string search = "BM_SearchLibrary/" + std::to_string(i);
        const std::string grep = "BM_Grep/" + std::to_string(i) + "/manual_time";
        if (!reporter.times.count(search) || !reporter.times.count(grep))
            continue;
        auto rate = [&](double ms) { return gb / (ms / 1e3); };
        std::printf("%s, wall time: search %.2f GB/s, grep %.2f GB/s, search is %.1f times grep\n", kNeedles[i],
                    rate(reporter.times[search]), rate(reporter.times[grep]),
                    reporter.times[grep] / reporter.times[search]);
        std::printf("%s, processor time: search %.2f GB/s, grep %.2f GB/s, search is %.1f times grep\n",
                    kNeedles[i], rate(reporter.cpuTimes[search]), rate(reporter.cpuTimes[grep]),
                    reporter.cpuTimes[grep] / reporter.cpuTimes[search]);
    }
    return 0;
}
