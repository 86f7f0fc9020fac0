// The book engine against zlib alone, on a generated library of 50 books with 2,000 entries each
// (about 100 MB of markup once decompressed): loading, the memory the loaded books hold, and
// writing. The figures that matter are the counters; their goals are in the comments.

#include "librarydata.h"

#include "core/engine/book.h"
#include "core/engine/bookformat.h"
#include "core/engine/lexicon.h"
#include "core/engine/parallelbookloader.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kiv::core::Book;
using kiv::core::Entry;
using kiv::core::Lexicon;
using Clock = std::chrono::steady_clock;

constexpr int kBooks = 50;
constexpr int kEntriesPerBook = 2000;
constexpr std::size_t kLargeBookBytes = std::size_t{50} << 20;
constexpr std::size_t kInflateBlock = 61440; // the block size of the book reader

using kiv::bench::dataLengthOf;
using kiv::bench::fail;
using kiv::bench::GeneratedLibrary;
using kiv::bench::readFile;
using kiv::bench::secondsSince;

GeneratedLibrary &library()
{
    static GeneratedLibrary lib("engine_bench", kBooks, kEntriesPerBook);
    return lib;
}

// What the program does at start-up: list the folder, then load the books, `threads` at once
// (0: as many as the program takes on this machine, 1: one by one).
double loadLibrary(const GeneratedLibrary &lib, std::unique_ptr<Lexicon> &lexicon, int threads = 0)
{
    const auto start = Clock::now();
    lexicon = std::make_unique<Lexicon>();
    lexicon->loadFolder(lib.folder);
    kiv::core::ParallelLoadCallbacks callbacks;
    callbacks.loaded = [&](int slot, const kiv::core::Status &st) {
        const Book &book = *lexicon->book(slot);
        if (!st || book.damaged)
            fail("loading " + book.fileName + " failed: " + st.message() + book.damageDetail);
    };
    kiv::core::loadBooksInSlotOrder(*lexicon, 0, callbacks, threads);
    return secondsSince(start);
}

// `kiv-tool list` of the library as its own process, output discarded.
double toolList(const GeneratedLibrary &lib)
{
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (std::FILE *null = std::fopen("/dev/null", "w")) {
            ::dup2(fileno(null), STDOUT_FILENO);
            ::dup2(fileno(null), STDERR_FILENO);
        }
        ::execl(KIV_TOOL_PATH, "kiv-tool", "list", lib.folder.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("kiv-tool list failed");
    return secondsSince(start);
}

// The floor: read each file and run zlib's streaming inflater over it in reader-sized blocks,
// straight into one buffer of the announced length.
double inflateLibrary(const GeneratedLibrary &lib)
{
    const auto start = Clock::now();
    std::uint64_t total = 0;
    for (const std::string &path : lib.files) {
        std::FILE *f = std::fopen(path.c_str(), "rb");
        if (!f)
            fail("cannot open " + path);
        std::fseek(f, 0, SEEK_END);
        std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            fail("cannot read " + path);
        std::fclose(f);

        std::string data(dataLengthOf(bytes), '\0');
        z_stream zs{};
        inflateInit(&zs);
        zs.next_in = reinterpret_cast<Bytef *>(bytes.data() + 16);
        zs.avail_in = static_cast<uInt>(bytes.size() - 16);
        std::size_t done = 0;
        while (done < data.size()) {
            const std::size_t want = std::min(kInflateBlock, data.size() - done);
            zs.next_out = reinterpret_cast<Bytef *>(data.data() + done);
            zs.avail_out = static_cast<uInt>(want);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            done += want - zs.avail_out;
            if (rc == Z_STREAM_END)
                break;
            if (rc != Z_OK)
                fail("inflate failed on " + path);
        }
        inflateEnd(&zs);
        total += done;
        benchmark::DoNotOptimize(data.data());
    }
    if (total != lib.dataBytes)
        fail("inflated size differs");
    return secondsSince(start);
}

// (1) Loading the library against reading and inflating its files on one thread. Goal: ratio
// <= 0.35 on two processors (the books are read side by side); the one-by-one load is shown
// beside it. The benchmark's time is the load; all are timed in turn and the best of each is
// compared. The first load of the process also pays for fresh heap pages, as the program's
// start-up does; it is reported on its own.
void BM_LoadLibraryVersusInflate(benchmark::State &state)
{
    const GeneratedLibrary &lib = library();
    double bestLoad = 1e9, bestOneByOne = 1e9, bestInflate = 1e9, firstLoad = 0;
    int iteration = 0;
    for (auto _ : state) {
        std::unique_ptr<Lexicon> lexicon;
        double load = 0, oneByOne = 0, inflate = 0;
        // Alternate the order, so that none always runs on the warmer cache.
        if (iteration++ % 2 == 0) {
            load = loadLibrary(lib, lexicon);
            oneByOne = loadLibrary(lib, lexicon, 1);
            inflate = inflateLibrary(lib);
        } else {
            inflate = inflateLibrary(lib);
            oneByOne = loadLibrary(lib, lexicon, 1);
            load = loadLibrary(lib, lexicon);
        }
        if (iteration == 1)
            firstLoad = load;
        bestLoad = std::min(bestLoad, load);
        bestOneByOne = std::min(bestOneByOne, oneByOne);
        bestInflate = std::min(bestInflate, inflate);
        state.SetIterationTime(load);
    }
    state.counters["threads"] = kiv::core::bookLoadThreads(kBooks);
    state.counters["first_load_ms"] = firstLoad * 1e3;
    state.counters["load_ms"] = bestLoad * 1e3;
    state.counters["one_by_one_ms"] = bestOneByOne * 1e3;
    state.counters["inflate_ms"] = bestInflate * 1e3;
    state.counters["load_per_inflate"] = bestLoad / bestInflate;
    state.counters["one_by_one_per_inflate"] = bestOneByOne / bestInflate;
    state.counters["data_MB"] = static_cast<double>(lib.dataBytes) / 1e6;
    state.counters["load_MB_per_s"] = static_cast<double>(lib.dataBytes) / 1e6 / bestLoad;
}

BENCHMARK(BM_LoadLibraryVersusInflate)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// (1b) The whole `kiv-tool list` (start, load, print) against the same inflate floor, in turn.
// Goal: ratio <= 0.35 on two processors.
void BM_ToolListVersusInflate(benchmark::State &state)
{
    const GeneratedLibrary &lib = library();
    double bestList = 1e9, bestInflate = 1e9;
    int iteration = 0;
    for (auto _ : state) {
        double list = 0, inflate = 0;
        if (iteration++ % 2 == 0) {
            list = toolList(lib);
            inflate = inflateLibrary(lib);
        } else {
            inflate = inflateLibrary(lib);
            list = toolList(lib);
        }
        bestList = std::min(bestList, list);
        bestInflate = std::min(bestInflate, inflate);
        state.SetIterationTime(list);
    }
    state.counters["list_ms"] = bestList * 1e3;
    state.counters["inflate_ms"] = bestInflate * 1e3;
    state.counters["list_per_inflate"] = bestList / bestInflate;
}
BENCHMARK(BM_ToolListVersusInflate)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

std::size_t heapBytes(const std::string &s)
{
    // Short strings live inside the object; longer ones hold capacity + 1 bytes on the heap.
    return s.capacity() > std::string().capacity() ? s.capacity() + 1 : 0;
}

std::size_t entryObjectSize(const Entry &e)
{
    if (dynamic_cast<const kiv::core::ForumEntry *>(&e))
        return sizeof(kiv::core::ForumEntry);
    if (dynamic_cast<const kiv::core::StructEntry *>(&e))
        return sizeof(kiv::core::StructEntry);
    return sizeof(Entry);
}

std::size_t countedBytes(const Lexicon &lexicon)
{
    std::size_t bytes = sizeof(Lexicon);
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book &book = *lexicon.book(slot);
        bytes += sizeof(std::unique_ptr<Book>) + sizeof(Book) + heapBytes(book.name) + heapBytes(book.category) +
                 heapBytes(book.updateUrl) + heapBytes(book.publishTarget) + heapBytes(book.fileName) +
                 heapBytes(book.damageDetail) + book.terms().memoryBytes() +
                 book.entries().capacity() * sizeof(std::unique_ptr<Entry>);
        for (const auto &e : book.entries())
            bytes += entryObjectSize(*e) + heapBytes(e->title) + heapBytes(e->text);
    }
    return bytes;
}

std::size_t mallocInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// (2) Memory the loaded books hold against the size of their decompressed record data.
// Goal: ratio <= 1.3. "counted" adds object sizes and string capacities; "malloc" is what the
// allocator reports in use after loading, its own bookkeeping included.
void BM_MemoryHeldByLoadedLibrary(benchmark::State &state)
{
    const GeneratedLibrary &lib = library();
    std::size_t counted = 0, allocated = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = mallocInUse();
        std::unique_ptr<Lexicon> lexicon;
        state.SetIterationTime(loadLibrary(lib, lexicon));
        allocated = mallocInUse() - before;
        counted = countedBytes(*lexicon);
    }
    const double data = static_cast<double>(lib.dataBytes);
    state.counters["data_MB"] = data / 1e6;
    state.counters["held_counted_MB"] = static_cast<double>(counted) / 1e6;
    state.counters["held_malloc_MB"] = static_cast<double>(allocated) / 1e6;
    state.counters["counted_per_data"] = static_cast<double>(counted) / data;
    state.counters["malloc_per_data"] = static_cast<double>(allocated) / data;
}
BENCHMARK(BM_MemoryHeldByLoadedLibrary)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Writes `book` and deflates its record data with compress2 at level 9, alternately.
void writeVersusDeflate(benchmark::State &state, Book &book, const std::string &path, std::size_t dataBytes)
{
    std::string records;
    if (kiv::core::Status st = kiv::core::bookformat::buildRecordData(book, records); !st)
        fail(st.message());
    std::string packed(compressBound(static_cast<uLong>(records.size())), '\0');
    double bestWrite = 1e9, bestDeflate = 1e9;
    int iteration = 0;
    for (auto _ : state) {
        double write = 0, deflate = 0;
        for (int k = 0; k < 2; ++k) {
            if ((iteration + k) % 2 == 0) {
                const auto start = Clock::now();
                if (kiv::core::Status st = book.writeToFile(path); !st)
                    fail(st.message());
                write = secondsSince(start);
            } else {
                const auto start = Clock::now();
                uLongf packedSize = static_cast<uLongf>(packed.size());
                if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                              reinterpret_cast<const Bytef *>(records.data()), static_cast<uLong>(records.size()),
                              9) != Z_OK)
                    fail("compress2 failed");
                deflate = secondsSince(start);
                benchmark::DoNotOptimize(packed.data());
            }
        }
        ++iteration;
        bestWrite = std::min(bestWrite, write);
        bestDeflate = std::min(bestDeflate, deflate);
        state.SetIterationTime(write);
    }
    state.counters["data_MB"] = static_cast<double>(dataBytes) / 1e6;
    state.counters["write_ms"] = bestWrite * 1e3;
    state.counters["deflate_ms"] = bestDeflate * 1e3;
    state.counters["write_per_deflate"] = bestWrite / bestDeflate;
    state.counters["file_MB"] = static_cast<double>(book.fileSize) / 1e6;
}

// (3a) Writing one book of the library (about 2 MB of records). Goal: ratio <= 1.1.
void BM_WriteBookVersusDeflate(benchmark::State &state)
{
    const GeneratedLibrary &lib = library();
    Book book(lib.files.front());
    if (kiv::core::Status st = book.load(); !st)
        fail(st.message());
    std::string records;
    kiv::core::bookformat::buildRecordData(book, records);
    writeVersusDeflate(state, book, lib.folder + "written.kiv", records.size());
}
BENCHMARK(BM_WriteBookVersusDeflate)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

// (3b) The absolute time for a book of 50 MB of records (25,000 entries of about 2 KB).
void BM_WriteLargeBook(benchmark::State &state)
{
    const GeneratedLibrary &lib = library();
    static std::unique_ptr<Book> large = [] {
        auto book = std::make_unique<Book>();
        book->name = "Großes Buch";
        kiv::bench::Rng rng(31337);
        std::vector<std::string> titles;
        const std::size_t count = kLargeBookBytes / 2048;
        for (std::size_t i = 0; i < count; ++i)
            titles.push_back(kiv::bench::germanTitle(rng));
        fillBook(*book, rng, titles, titles, 2048 - 40);
        return book;
    }();
    std::string records;
    kiv::core::bookformat::buildRecordData(*large, records);
    writeVersusDeflate(state, *large, lib.folder + "large.kiv", records.size());
}
BENCHMARK(BM_WriteLargeBook)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
