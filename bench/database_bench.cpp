// Reading Access tables through the reader process, beside the database library's own
// `mdb-export` of the same table measured in the same run.
//
// There is no writer for Access files on this platform, so the 60,000 rows are the largest table
// of the fixtures (testIndexCodesV1997 Table1: 275 rows of two text columns) read 219 times
// (60,225 rows). mdb-export starts one process per table, so the fair pair is
// BM_ImportTable/process_per_read (a new reader process for each read) against BM_MdbExport;
// BM_ImportTable/one_process shows the streaming rate of a single opened database.
// Opening each fixture and reading its first table's 31 preview rows is timed apart.

#include "core/database/databaseclient.h"
#include "core/database/tablereader.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace {

using namespace kiv;

const std::string kFixtures = KIV_MDB_FIXTURES;
const std::string kLargest = kFixtures + "/testIndexCodesV1997.mdb";
const char *const kTable = "Table1";
constexpr int kReads = 219; // x 275 rows = 60,225 rows
const char *const kFiles[] = {"testIndexCodesV1997.mdb", "test2V2000.mdb", "fixedNumericTestV2000.mdb",
                              "testUnicodeCompV2003.mdb"};

std::uint64_t readTable(core::DatabaseClient &client, std::uint64_t limit = 0)
{
    core::TableReader::Options options;
    options.rowLimit = limit;
    core::TableReader reader(client, kTable, options);
    if (!reader.start())
        return 0;
    std::vector<std::string> fields;
    std::uint64_t rows = 0;
    while (reader.next(fields))
        ++rows;
    return rows;
}

void BM_ImportTable(benchmark::State &state)
{
    if (!std::filesystem::exists(kLargest)) {
        state.SkipWithError("Access fixtures missing");
        return;
    }
    const bool processPerRead = state.range(0) == 1;
    std::uint64_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        if (processPerRead) {
            for (int i = 0; i < kReads; ++i) {
                core::DatabaseClient client(KIV_DBREADER_PATH);
                client.open(kLargest);
                rows += readTable(client);
            }
        } else {
            core::DatabaseClient client(KIV_DBREADER_PATH);
            client.open(kLargest);
            for (int i = 0; i < kReads; ++i)
                rows += readTable(client);
        }
    }
    if (rows != 275u * kReads)
        state.SkipWithError("the table did not read completely");
    state.SetLabel(processPerRead ? "process_per_read" : "one_process");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImportTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

bool runMdbExport()
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char program[] = "mdb-export";
    std::string file = kLargest;
    char table[] = "Table1";
    char *argv[] = {program, file.data(), table, nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_MdbExport(benchmark::State &state)
{
    if (!std::filesystem::exists(kLargest) || !runMdbExport()) {
        state.SkipWithError("mdb-export (Debian package mdbtools) or the fixtures missing");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kReads; ++i)
            runMdbExport();
    state.counters["rows_per_s"] =
        benchmark::Counter(275.0 * kReads, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MdbExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the wizard does on leaving its first step: start the reader, open, list the tables and
// read the first table's preview.
void BM_OpenAndPreview(benchmark::State &state)
{
    const std::string path = kFixtures + "/" + kFiles[state.range(0)];
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("Access fixtures missing");
        return;
    }
    std::uint64_t rows = 0;
    for (auto _ : state) {
        core::DatabaseClient client(KIV_DBREADER_PATH);
        client.open(path);
        std::vector<core::DbTable> tables;
        client.tables(tables);
        core::TableReader::Options options;
        options.rowLimit = 31;
        core::TableReader reader(client, tables.empty() ? std::string() : tables.front().name, options);
        reader.start();
        std::vector<std::string> fields;
        rows = 0;
        while (reader.next(fields))
            ++rows;
    }
    state.SetLabel(kFiles[state.range(0)]);
    state.counters["preview_rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenAndPreview)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; // milliseconds per run
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto &t = reporter.times;
    const std::string exportName = "BM_MdbExport/real_time";
    for (const char *variant : {"BM_ImportTable/1/real_time", "BM_ImportTable/0/real_time"})
        if (t.count(variant) && t.count(exportName))
            std::printf("%s: %.0f ms for %d rows, mdb-export %.0f ms: %.2f x mdb-export's time (goal <= 1.5)\n",
                        variant, t[variant], 275 * kReads, t[exportName], t[variant] / t[exportName]);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "BM_OpenAndPreview/" + std::to_string(i) + "/real_time";
        if (t.count(name))
            std::printf("open and preview %s: %.1f ms (goal < 200 ms)\n", kFiles[i], t[name]);
    }
    return 0;
}
