#include "core/shell/libraryload.h"

#include "core/engine/childprocess.h"
#include "support/tempdir.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

using namespace kiv::core;
using kiv::test::TempDir;

namespace {

using kiv::test::PrintTo; // table cases print as their names

void writeBook(const std::string &path, const std::string &name, int entries)
{
    Book book;
    book.name = name;
    book.category = "Test";
    for (int i = 0; i < entries; ++i) {
        auto e = book.makeEntry();
        e->title = "Eintrag " + std::to_string(i);
        // 3,000 bytes each: a book of 30 entries passes the first 61,440-byte block, which a
        // damaged file still yields, so the cut book keeps its name and its first entries.
        e->text = "Text " + std::to_string(i) + std::string(3000, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(book.addEntry(std::move(e)));
    }
    ASSERT_TRUE(book.writeToFile(path));
}

// A valid book whose file loses its last bytes.
void writeDamagedBook(const std::string &path, const std::string &name)
{
    writeBook(path, name, 30);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 40);
}

struct Recorded {
    std::vector<std::pair<int, int>> progress;
    std::vector<BookProblem> problems;
    LibraryLoadCallbacks callbacks()
    {
        return {[this](int done, int total) { progress.emplace_back(done, total); },
                [this](const BookProblem &p) { problems.push_back(p); }};
    }
};

} // namespace

TEST(LibraryLoadTest, damagedBooks_reportedInSlotOrder_withExactText)
{
    TempDir dir;
    writeBook(dir.file("a.kiv"), "Alpha", 3);
    writeDamagedBook(dir.file("b.kiv"), "Beta");
    writeBook(dir.file("c.kiv"), "Gamma", 1);
    writeDamagedBook(dir.file("d.kiv"), "Delta");

    Lexicon lexicon;
    Recorded rec;
    const std::vector<BookProblem> problems = loadLibrary(lexicon, dir.path(), rec.callbacks());

    ASSERT_EQ(lexicon.bookCount(), 4);
    EXPECT_EQ(lexicon.book(0)->entryCount(), 3);
    EXPECT_EQ(lexicon.book(2)->name, "Gamma");
    const std::vector<std::pair<int, int>> progress = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(rec.progress, progress);

    ASSERT_EQ(problems.size(), 2u);
    ASSERT_EQ(rec.problems.size(), 2u);
    EXPECT_EQ(problems[0].slot, 1);
    EXPECT_EQ(problems[1].slot, 3);
    EXPECT_EQ(rec.problems[1].text, problems[1].text);
    EXPECT_TRUE(problems[0].damaged);
    EXPECT_EQ(problems[0].caption, "Datei defekt.");
    EXPECT_EQ(problems[0].text, "Das Buch \"Beta \" wurde besch\xE4"
                                "digt.\r\n\r\nEs k\xF6"
                                "nnen Daten verlorengegangen sein.\r\n\r\nDateiname : b.kiv");
    EXPECT_EQ(problems[1].text.substr(0, 20), "Das Buch \"Delta \" wu");
    EXPECT_EQ(problems[1].text.substr(problems[1].text.size() - 17), "Dateiname : d.kiv");

    // A damaged book stays in the library with what could be read, and is not marked modified.
    const Book &beta = *lexicon.book(1);
    EXPECT_TRUE(beta.damaged);
    EXPECT_FALSE(beta.removed);
    EXPECT_FALSE(beta.modified);
    EXPECT_GT(beta.entryCount(), 0);
    EXPECT_LT(beta.entryCount(), 30);
}

// Without a name the message read 'Das Buch " " wurde beschädigt' and the button was blank.
TEST(LibraryLoadTest, namelessBooks_takeTheirFileName_damagedOrNot)
{
    TempDir dir;
    writeDamagedBook(dir.file("kaputt.kiv"), "");
    writeBook(dir.file("leer.kiv"), "  ", 1);
    writeBook(dir.file("ok.kiv"), "Benannt", 1);

    Lexicon lexicon;
    const std::vector<BookProblem> problems = loadLibrary(lexicon, dir.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text.substr(0, 38), "Das Buch \"kaputt \" wurde besch\xE4" "digt.\r\n");
    EXPECT_EQ(lexicon.book(0)->name, "kaputt");
    EXPECT_EQ(lexicon.book(1)->name, "leer");
    EXPECT_EQ(lexicon.book(2)->name, "Benannt");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(lexicon.book(slot)->modified) << slot;
}

TEST(LibraryLoadTest, unreadableBook_isReportedAndHidden_andLoadGoesOn)
{
    TempDir dir;
    writeBook(dir.file("a.kiv"), "Alpha", 2);
    // A file that exists but whose read fails, even for root (who ignores permission bits).
    std::filesystem::create_symlink("/proc/self/mem", dir.file("b.kiv"));
    writeDamagedBook(dir.file("c.kiv"), "Gamma");

    Lexicon lexicon;
    Recorded rec;
    const std::vector<BookProblem> problems = loadLibrary(lexicon, dir.path(), rec.callbacks());

    ASSERT_EQ(lexicon.bookCount(), 3);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].slot, 1);
    EXPECT_FALSE(problems[0].damaged);
    EXPECT_EQ(problems[0].caption, "Datei nicht lesbar.");
    EXPECT_NE(problems[0].text.find("b.kiv"), std::string::npos) << problems[0].text;
    EXPECT_TRUE(lexicon.book(1)->removed);
    EXPECT_EQ(problems[1].caption, "Datei defekt.");
    EXPECT_EQ(rec.progress.back(), std::make_pair(3, 3));

    // The hidden book is never written over.
    lexicon.book(1)->markModified();
    EXPECT_TRUE(lexicon.saveAll());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("b.kiv")));
}

TEST(LibraryLoadTest, emptyOrMissingFolder_givesEmptyLibrary)
{
    TempDir dir;
    for (const std::string &folder : {dir.path(), dir.file("fehlt/")}) {
        Lexicon lexicon;
        Recorded rec;
        EXPECT_TRUE(loadLibrary(lexicon, folder, rec.callbacks()).empty());
        EXPECT_EQ(lexicon.bookCount(), 0);
        EXPECT_EQ(rec.progress, (std::vector<std::pair<int, int>>{{0, 0}}));
    }
}

TEST(LibraryLoadTest, displayFileName_dropsFolder_andConvertsUtf8)
{
    EXPECT_EQ(displayFileName("/data/lib/b.kiv"), "b.kiv");
    EXPECT_EQ(displayFileName("b.kiv"), "b.kiv");
    EXPECT_EQ(displayFileName("/data/B\xC3\xBC" "cher.kiv"), "B\xFC" "cher.kiv");
    // Not UTF-8: an old 8-bit name is shown as it is.
    EXPECT_EQ(displayFileName("/data/B\xFC" "cher.kiv"), "B\xFC" "cher.kiv");
    EXPECT_EQ(displayFileName("/data/\xC3"), "\xC3");
}

TEST(LibraryLoadTest, filesThatAreNoPlainFiles_areSkippedWithANote)
{
    TempDir dir;
    writeBook(dir.file("a.kiv"), "Alpha", 1);
    ASSERT_EQ(::mkfifo(dir.file("b.kiv").c_str(), 0600), 0);
    Lexicon lexicon;
    Recorded rec;
    const std::vector<BookProblem> problems = loadLibrary(lexicon, dir.path(), rec.callbacks());
    EXPECT_EQ(lexicon.bookCount(), 1);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].skipped);
    EXPECT_FALSE(problems[0].damaged);
    EXPECT_EQ(problems[0].caption, "Datei \xFC" "bersprungen.");
    EXPECT_NE(problems[0].text.find("\"b.kiv\""), std::string::npos) << problems[0].text;
}

namespace {

// A folder with every kind of file the load meets, books of different sizes among them so that
// the readers finish out of order.
void writeMixedFolder(const TempDir &dir)
{
    writeBook(dir.file("a.kiv"), "Alpha", 3);
    writeDamagedBook(dir.file("b.kiv"), "Beta");
    writeBook(dir.file("c.kiv"), "", 2); // nameless: takes the file's name
    { std::ofstream empty(dir.file("d.kiv")); }
    std::filesystem::create_symlink("/proc/self/mem", dir.file("e.kiv")); // exists, cannot be read
    ASSERT_EQ(::mkfifo(dir.file("f.kiv").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("g.kiv"));
    writeBook(dir.file("h.kiv"), "Hotel", 60);
    writeDamagedBook(dir.file("i.kiv"), "");
    for (int i = 0; i < 9; ++i)
        writeBook(dir.file("k" + std::to_string(i) + ".kiv"), "Buch " + std::to_string(i), i % 3 == 0 ? 40 : 1 + i);
    writeBook(dir.file("z.txt"), "Kein Buch", 1);
}

// Everything a load leaves in the library and tells on the way, as one text to compare.
struct LoadRecord {
    std::string told;
    std::string library;
    bool callbacksOnCallingThread = true;
};

LoadRecord loadAndRecord(const std::string &folder, int threads)
{
    LoadRecord r;
    const std::thread::id caller = std::this_thread::get_id();
    LibraryLoadCallbacks callbacks;
    callbacks.progress = [&](int done, int total) {
        r.callbacksOnCallingThread = r.callbacksOnCallingThread && std::this_thread::get_id() == caller;
        r.told += "progress " + std::to_string(done) + "/" + std::to_string(total) + "\n";
    };
    callbacks.problem = [&](const BookProblem &p) {
        r.callbacksOnCallingThread = r.callbacksOnCallingThread && std::this_thread::get_id() == caller;
        r.told += "problem " + std::to_string(p.slot) + " " + std::to_string(p.damaged) + std::to_string(p.skipped) +
                  " " + p.caption + " | " + p.text + "\n";
    };
    Lexicon lexicon;
    const std::vector<BookProblem> problems = loadLibrary(lexicon, folder, callbacks, threads);
    r.told += "returned " + std::to_string(problems.size()) + " problems\n";
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book &b = *lexicon.book(slot);
        r.library += std::to_string(slot) + " " + b.fileName + " \"" + b.name + "\" base " + std::to_string(b.idBase) +
                     " damaged " + std::to_string(b.damaged) + " (" + b.damageDetail + ") removed " +
                     std::to_string(b.removed) + " modified " + std::to_string(b.modified) + " version " +
                     std::to_string(b.version) + "\n";
        for (int i = 0; i < b.entryCount(); ++i) {
            const Entry &e = *b.entryAt(i);
            r.library += "  " + std::to_string(b.idOfIndex(i)) + " " + e.title + " " +
                         std::to_string(std::hash<std::string>{}(e.text)) + "\n";
            if (lexicon.entryOf(b.idOfIndex(i)) != &e)
                r.library += "  (id does not lead back to the entry)\n";
        }
    }
    return r;
}

struct ThreadCase {
    const char *name;
    int threads;
};

class ParallelLibraryLoad : public testing::TestWithParam<ThreadCase> {};

// Reading books side by side changes nothing anyone can see: the same books in the same slots
// with the same EntryIDs, damage and texts, and the same progress and messages in the same order.
TEST_P(ParallelLibraryLoad, givesTheLibraryAndMessagesOfTheOneByOneLoad)
{
    TempDir dir;
    writeMixedFolder(dir);
    const LoadRecord oneByOne = loadAndRecord(dir.path(), 1);
    // The folder holds what it should, or the comparison proves little.
    EXPECT_NE(oneByOne.told.find("problem 1 10 Datei defekt."), std::string::npos) << oneByOne.told;
    EXPECT_NE(oneByOne.told.find("problem 3 10 Datei defekt."), std::string::npos) << oneByOne.told;
    EXPECT_NE(oneByOne.told.find("problem 4 00 Datei nicht lesbar."), std::string::npos) << oneByOne.told;
    EXPECT_NE(oneByOne.told.find("problem -1 01 Datei \xFC" "bersprungen."), std::string::npos) << oneByOne.told;
    EXPECT_NE(oneByOne.library.find("\"c\" base"), std::string::npos) << oneByOne.library;

    for (int round = 0; round < 3; ++round) {
        const LoadRecord parallel = loadAndRecord(dir.path(), GetParam().threads);
        EXPECT_EQ(parallel.told, oneByOne.told);
        EXPECT_EQ(parallel.library, oneByOne.library);
        EXPECT_TRUE(parallel.callbacksOnCallingThread);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ParallelLibraryLoad,
                         testing::Values(ThreadCase{"two", 2}, ThreadCase{"three", 3}, ThreadCase{"sizedToMachine", 0},
                                         ThreadCase{"moreThanBooks", 64}),
                         kiv::test::CaseName{});

// Limits the writable memory of the process to what it holds now plus `extra` bytes. Unlike a limit
// of the address space this also counts what the heaps of earlier threads have reserved but not
// yet made writable, so the readers' heaps cannot grow past it.
void limitWritableMemory(unsigned long long extra)
{
    unsigned long long kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0)
            kb = std::stoull(line.substr(7));
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = kb * 1024 + extra;
    ::setrlimit(RLIMIT_DATA, &limit);
}

// A book too large for the memory left is refused with its message while the books read beside
// it load as usual.
TEST(ParallelLibraryLoadMemory, outOfMemoryInOneReader_isThatBooksMessage)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "memory limits do not work under ThreadSanitizer, whose allocator ends the process";
#endif
    if (kiv::test::kUnderAddressSanitizer)
        GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
    TempDir dir;
    writeBook(dir.file("a.kiv"), "Alpha", 5);
    // Written by a child, so that the freed memory of making it is no room for the load below.
    const kiv::test::ChildEnd written = kiv::test::runInChild([&] {
        Book huge;
        huge.name = "Riesig";
        for (int i = 0; i < 4000; ++i) {
            auto e = huge.makeEntry();
            e->title = "E" + std::to_string(i);
            e->text = std::string(16000, 'w');
            if (!huge.addEntry(std::move(e)))
                return 1;
        }
        return huge.writeToFile(dir.file("b.kiv")) ? 0 : 2;
    });
    ASSERT_TRUE(written.exitedWith(0));
    writeBook(dir.file("c.kiv"), "Gamma", 5);
    const kiv::test::ChildEnd end = kiv::test::runInChild([&] {
        limitWritableMemory(48ull << 20);
        Lexicon lexicon;
        const std::vector<BookProblem> problems = loadLibrary(lexicon, dir.path(), {}, 2);
        if (problems.size() != 1 || problems[0].slot != 1 || problems[0].damaged ||
            problems[0].text.find("\"b.kiv\" kann nicht geladen werden: der Arbeitsspeicher reicht nicht aus") ==
                std::string::npos)
            return 3;
        if (lexicon.book(0)->entryCount() != 5 || lexicon.book(2)->entryCount() != 5 || !lexicon.book(1)->removed ||
            lexicon.book(1)->entryCount() != 0)
            return 4;
        return 0;
    });
    EXPECT_TRUE(end.exitedWith(0)) << "exit " << end.exitCode << ", signal " << end.signal;
}

} // namespace
