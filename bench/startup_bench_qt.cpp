// Starting the program: from process start to a painted main window, and to a loaded library of
// 50 books of 2,000 entries with its library pane built. The program runs as a child process on
// the offscreen platform and says "painted" and "loaded" on stdout (KIV_STARTUP_PROBE); the load
// itself is measured apart, in this process, over the same folder.

#include "librarydata.h"

#include "core/engine/lexicon.h"
#include "core/shell/libraryload.h"

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using kiv::bench::GeneratedLibrary;
using kiv::bench::secondsSince;

struct Launch {
    double painted = -1; // seconds after the start, -1 when never said
    double loaded = -1;
};

std::string temporaryFolder(const char *pattern)
{
    std::string path = (std::filesystem::temp_directory_path() / pattern).string();
    if (!mkdtemp(path.data()))
        kiv::bench::fail("no temporary folder");
    return path + "/";
}

GeneratedLibrary &startupLibrary()
{
    static GeneratedLibrary library("startup_bench", 50, 2000);
    return library;
}

// `oneProcessor`: the program may run on the first processor only, as on a machine with one.
Launch launch(const std::string &home, const std::string &config, bool oneProcessor = false)
{
    int out[2];
    if (pipe(out) != 0)
        kiv::bench::fail("no pipe");
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        if (std::FILE *null = std::fopen("/dev/null", "w"))
            dup2(fileno(null), STDERR_FILENO);
        setenv("KIV_HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KIV_STARTUP_PROBE", "1", 1);
        if (oneProcessor) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(0, &one);
            sched_setaffinity(0, sizeof one, &one);
        }
        execl(KIV_APP_PATH, "kiv", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    Launch result;
    std::FILE *in = fdopen(out[0], "r");
    char line[64];
    while (in && std::fgets(line, sizeof line, in)) {
        const double at = secondsSince(start);
        if (std::strncmp(line, "painted", 7) == 0)
            result.painted = at;
        else if (std::strncmp(line, "loaded", 6) == 0)
            result.loaded = at;
    }
    if (in)
        std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (result.painted < 0)
        kiv::bench::fail("the program did not report its first paint");
    return result;
}

void BM_StartToPaintedWindow(benchmark::State &state)
{
    const std::string home = temporaryFolder("kiv-startup-empty-XXXXXX");
    const std::string config = temporaryFolder("kiv-startup-config-XXXXXX");
    double best = 1e9;
    for (auto _ : state) {
        const Launch l = launch(home, config);
        state.SetIterationTime(l.painted);
        best = std::min(best, l.painted);
    }
    state.counters["best_painted_ms"] = best * 1e3;
    std::filesystem::remove_all(home);
    std::filesystem::remove_all(config);
}
BENCHMARK(BM_StartToPaintedWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_StartToLoadedLibrary(benchmark::State &state)
{
    GeneratedLibrary &library = startupLibrary();
    const std::string config = temporaryFolder("kiv-startup-config-XXXXXX");
    double bestPainted = 1e9, bestLoaded = 1e9, bestLoad = 1e9;
    for (auto _ : state) {
        const Launch l = launch(library.folder, config);
        if (l.loaded < 0)
            kiv::bench::fail("the program did not report the loaded library");
        state.SetIterationTime(l.loaded);
        bestPainted = std::min(bestPainted, l.painted);
        bestLoaded = std::min(bestLoaded, l.loaded);

        // The load alone, as the window runs it.
        const auto start = Clock::now();
        kiv::core::Lexicon lexicon;
        kiv::core::loadLibrary(lexicon, library.folder);
        bestLoad = std::min(bestLoad, secondsSince(start));
    }
    state.counters["best_painted_ms"] = bestPainted * 1e3;
    state.counters["best_loaded_ms"] = bestLoaded * 1e3;
    state.counters["best_load_alone_ms"] = bestLoad * 1e3;
    std::filesystem::remove_all(config);
}
BENCHMARK(BM_StartToLoadedLibrary)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same start on every processor and on one, in turn: what reading the books side by side
// gains for the whole start.
void BM_StartOnAllProcessorsVersusOne(benchmark::State &state)
{
    GeneratedLibrary &library = startupLibrary();
    const std::string config = temporaryFolder("kiv-startup-config-XXXXXX");
    double bestAll = 1e9, bestOne = 1e9;
    int iteration = 0;
    for (auto _ : state) {
        Launch all, one;
        if (iteration++ % 2 == 0) {
            all = launch(library.folder, config);
            one = launch(library.folder, config, true);
        } else {
            one = launch(library.folder, config, true);
            all = launch(library.folder, config);
        }
        if (all.loaded < 0 || one.loaded < 0)
            kiv::bench::fail("the program did not report the loaded library");
        state.SetIterationTime(all.loaded);
        bestAll = std::min(bestAll, all.loaded);
        bestOne = std::min(bestOne, one.loaded);
    }
    state.counters["all_loaded_ms"] = bestAll * 1e3;
    state.counters["one_loaded_ms"] = bestOne * 1e3;
    state.counters["all_per_one"] = bestAll / bestOne;
    std::filesystem::remove_all(config);
}
BENCHMARK(BM_StartOnAllProcessorsVersusOne)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
