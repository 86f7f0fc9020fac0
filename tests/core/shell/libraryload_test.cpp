#include "core/shell/libraryfolder.h"
#include "core/shell/libraryload.h"

#include "support/tempdir.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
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

struct FolderCase {
    const char *label;
    std::string programFile;
    const char *kivHome;
    std::string expected;
};

class LibraryFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(LibraryFolderTest, folderOfProgramOrKivHome)
{
    const FolderCase &c = GetParam();
    EXPECT_EQ(libraryFolder(c.programFile, c.kivHome), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryFolderTest,
    testing::Values(FolderCase{"programFolder", "/opt/kiv/bin/kiv", nullptr, "/opt/kiv/bin/"},
                    FolderCase{"emptyKivHome_isIgnored", "/opt/kiv/bin/kiv", "", "/opt/kiv/bin/"},
                    FolderCase{"kivHome_getsSeparator", "/opt/kiv/bin/kiv", "/home/u/buecher", "/home/u/buecher/"},
                    FolderCase{"kivHome_keepsSeparator", "/opt/kiv/bin/kiv", "/home/u/b/", "/home/u/b/"},
                    FolderCase{"noFolderKnown_isCurrent", "", nullptr, "./"}),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.label); });

TEST(LibraryFolderTest, runningProgram_usesItsOwnFolder)
{
    unsetenv("KIV_HOME");
    const std::string folder = libraryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(folder + "kiv_shellcore_tests"));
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
