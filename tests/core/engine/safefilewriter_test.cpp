/*
 * Tests of how a book reaches disk through SafeFileWriter. The writer opens a temporary file
 * beside its target, commit leaves only the target, each save syncs the folder, and failures come
 * back as a Status whose message names the book. Special files are refused and left as they were,
 * symlink chains are followed to the real file, and temporaries carry the writer's process id so
 * that a later save can remove those of ended processes. Temporaries of the older naming go only
 * when abandoned, by a table of names, and a child process checks that a file size limit ends in a
 * message rather than a signal.
 */
#include "booktestutil.h"
#include "childprocess.h"
#include "support/tempdir.h"
#include "support/casename.h"

#include "core/engine/safefilewriter.h"
#include "core/engine/uniquefilename.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

using namespace kiv::core;
using kiv::test::addEntry;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;
namespace fs = std::filesystem;

namespace {

std::unique_ptr<Book> namedBook(const std::string &name)
{
    auto book = std::make_unique<Book>();
    // The name is what the failure messages are searched for, so each test picks a distinct one.
    book->name = name;
    addEntry(*book, "Eintrag", "Text");
    return book;
}

// A book that deflate cannot shrink much, so that writing it needs more than a few KB.
void addNoise(Book &book, int entries)
{
    // A fixed seed gives the same letters and so the same written size on every run, which the
    // size-limit test needs to stay above 4096 bytes.
    std::mt19937 rng(5);
    for (int i = 0; i < entries; ++i) {
        std::string text(4000, ' ');
        for (char &c : text)
            c = static_cast<char>('a' + rng() % 26);
        addEntry(book, "r" + std::to_string(i), text);
    }
}

std::vector<std::string> namesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // directory_iterator order is unspecified; sorting lets the tests compare against a sorted
    // expected list.
    std::sort(names.begin(), names.end());
    return names;
}

// The pid of a process that has ended and been reaped: no process runs under it now.
long deadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

struct SpecialTarget {
    const char *name;
    std::function<bool(const std::string &path)> make; // false: cannot be made here
    // The type symlink_status must still report after the refused write, showing that the target
    // was neither replaced nor removed.
    fs::file_type type;
};

class WritingOntoSpecialFiles : public testing::TestWithParam<SpecialTarget> {};

} // namespace

// Replacing a device, a pipe or a socket by a plain file would break whatever uses it.
TEST_P(WritingOntoSpecialFiles, isRefusedAndLeavesTheTargetAsItWas)
{
    TempDir dir;
    const std::string target = dir.file("ziel.kiv");
    // Making a character device usually needs privileges, so a failed make skips the case rather
    // than failing it.
    if (!GetParam().make(target))
        GTEST_SKIP() << "cannot make " << GetParam().name << " here";
    auto owned = namedBook("Spezial");
    Book &book = *owned;
    const Status st = book.writeToFile(target);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("Spezial"), std::string::npos) << st.message();
    EXPECT_NE(st.message().find("keine gew\xF6hnliche Datei"), std::string::npos) << st.message();
    EXPECT_EQ(fs::symlink_status(target).type(), GetParam().type);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"ziel.kiv"}) << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(
    Targets, WritingOntoSpecialFiles,
    testing::Values(
        SpecialTarget{"fifo", [](const std::string &p) { return ::mkfifo(p.c_str(), 0600) == 0; }, fs::file_type::fifo},
        SpecialTarget{"characterDevice",
                      [](const std::string &p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
                      fs::file_type::character},
        SpecialTarget{"socket",
                      [](const std::string &p) {
                          const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                          sockaddr_un addr{};
                          addr.sun_family = AF_UNIX;
                          // sun_path holds a fixed number of bytes including the terminating zero;
                          // a longer path cannot be bound, so the case is skipped.
                          if (fd < 0 || p.size() >= sizeof addr.sun_path)
                              return false;
                          ::strcpy(addr.sun_path, p.c_str());
                          // The socket's file stays in the folder after the descriptor is closed,
                          // which is all the test needs.
                          const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
                          ::close(fd);
                          return ok;
                      },
                      fs::file_type::socket}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SafeFileWriter, linksAreFollowed_evenDanglingOnes)
{
    TempDir dir;
    fs::create_directory(dir.file("echt"));
    // a.kiv -> b.kiv -> echt/c.kiv, which does not exist yet.
    fs::create_symlink("b.kiv", dir.file("a.kiv"));
    fs::create_symlink("echt/c.kiv", dir.file("b.kiv"));
    auto owned = namedBook("Verkettet");
    Book &book = *owned;
    // The first write creates echt/c.kiv through both links and leaves a.kiv and b.kiv as links.
    ASSERT_TRUE(book.writeToFile(dir.file("a.kiv")));
    EXPECT_TRUE(fs::is_symlink(dir.file("a.kiv")));
    EXPECT_TRUE(fs::is_symlink(dir.file("b.kiv")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("echt/c.kiv"))));

    // Writing again replaces the file the links name, and nothing else.
    addEntry(book, "zweiter");
    ASSERT_TRUE(book.writeToFile(dir.file("a.kiv")));
    EXPECT_TRUE(fs::is_symlink(dir.file("a.kiv")));
    Book back(dir.file("echt/c.kiv"));
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.entryCount(), 2);
    // After the second write nothing but c.kiv is left in echt, so no temporary remains beside the
    // resolved file.
    EXPECT_EQ(namesIn(dir.file("echt")), std::vector<std::string>{"c.kiv"});
}

TEST(SafeFileWriter, temporaryFileCarriesTheProcessId_andAlwaysFitsBesideItsTarget)
{
    TempDir dir;
    // The longest name a folder can hold: the temporary file must still fit beside it.
    const std::string longName = std::string(251, 'n') + ".kiv";
    SafeFileWriter out(dir.file(longName));
    ASSERT_TRUE(out.open()) << out.error();
    std::vector<std::string> names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 1u);
    long pid = 0;
    // isTemporaryName also hands back the process id read from the name, which must be this
    // process's.
    EXPECT_TRUE(SafeFileWriter::isTemporaryName(names[0], &pid)) << names[0];
    EXPECT_EQ(pid, static_cast<long>(::getpid()));
    ASSERT_TRUE(out.write("abc"));
    ASSERT_TRUE(out.commit()) << out.error();
    // After commit the temporary is gone and only the target is left in the folder.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{longName});

    Book book(dir.file(longName));
    addEntry(book, "lang");
    // A save through Book with the same long name must work too.
    EXPECT_TRUE(book.save());
}

TEST(SafeFileWriter, temporariesOfEndedProcessesAreRemovedAtTheNextSave)
{
    TempDir dir;
    const long dead = deadPid();
    // The names follow .kiv~pid~six characters: the stale one carries the reaped pid, the live one
    // the parent's pid, which runs for as long as this test does.
    const std::string stale = ".kiv~" + std::to_string(dead) + "~a1B2c3";
    const std::string live = ".kiv~" + std::to_string(::getppid()) + "~xYz789";
    const std::string foreign = ".notes.tmp-abcdef"; // of the older naming and fresh: stays
    for (const std::string &n : {stale, live, foreign})
        writeFile(dir.file(n), std::string(1000, 'x'));

    auto owned = namedBook("Aufger\xE4umt");
    Book &book = *owned;
    ASSERT_TRUE(book.writeToFile(dir.file("b.kiv")));
    std::vector<std::string> expected{live, foreign, "b.kiv"};
    std::sort(expected.begin(), expected.end());
    // Only the temporary of the ended process is removed; the one of a running process and the
    // fresh file of the older naming stay.
    EXPECT_EQ(namesIn(dir.path()), expected);
}

// Earlier versions named their temporary files "." + target name + ".tmp-" + six letters or
// digits, without a process id. Such a file of a book goes only when no writer can be at it any
// more: a day without a change, or the library lock held by this process. Every other name stays.
namespace {

using kiv::test::PrintTo; // table cases print as their names

struct OldTemporaryCase {
    const char *name;
    std::string file;
    bool dayOld;
    bool libraryHeld;
    bool removed;
    const char *kind = "file"; // "file", "folder" or "link"
};

class OldNamingTemporaries : public testing::TestWithParam<OldTemporaryCase> {};

} // namespace

TEST_P(OldNamingTemporaries, goOnlyWhenCertainlyAbandoned)
{
    const OldTemporaryCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file(c.file);
    const std::string kind = c.kind;
    if (kind == "folder") {
        fs::create_directory(path);
    } else if (kind == "link") {
        writeFile(dir.file("ziel"), "bleibt");
        fs::create_symlink(dir.file("ziel"), path);
    } else {
        writeFile(path, std::string(1000, 'x'));
    }
    if (c.dayOld) {
        // 25 hours back puts the file just past one day.
        const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
        if (kind == "link") {
            // A link is back-dated itself with AT_SYMLINK_NOFOLLOW, while UTIME_OMIT leaves its
            // access time alone; last_write_time would change the file it points to instead.
            const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 25 * 3600, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        } else {
            fs::last_write_time(path, old);
        }
    }

    // The return value is the number of entries removed, so each case expects one or none.
    EXPECT_EQ(SafeFileWriter::removeStaleTemporaries(dir.path(), c.libraryHeld), c.removed ? 1 : 0);
    // symlink_status makes a link count as present even without following it.
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed);
    if (kind == "link") {
        // Whether or not the link goes, the file it points to must keep its content.
        EXPECT_EQ(readFile(dir.file("ziel")), "bleibt");
    }
}

// A name qualifies only as a dot, a target name ending in .kiv (.txt does not), a lowercase
// ".tmp-" and exactly six letters or digits, and only as a plain file; then a day's age or the
// held library is enough, so freshBook_libraryHeld goes while freshBook_mayBeWrittenNow stays.
INSTANTIATE_TEST_SUITE_P(
    Names, OldNamingTemporaries,
    testing::Values(OldTemporaryCase{"dayOldBook", ".Medizin.kiv.tmp-a1B2c3", true, false, true},
                    OldTemporaryCase{"dayOldExport_isNoBook", ".Export.txt.tmp-ZZ09az", true, true, false},
                    OldTemporaryCase{"freshBook_mayBeWrittenNow", ".Medizin.kiv.tmp-a1B2c3", false, false, false},
                    OldTemporaryCase{"freshBook_libraryHeld", ".Medizin.kiv.tmp-a1B2c3", false, true, true},
                    OldTemporaryCase{"fiveCharacters", ".Medizin.kiv.tmp-a1B2c", true, true, false},
                    OldTemporaryCase{"sevenCharacters", ".Medizin.kiv.tmp-a1B2c3d", true, true, false},
                    OldTemporaryCase{"otherCharacter", ".Medizin.kiv.tmp-a1B-c3", true, true, false},
                    OldTemporaryCase{"noLeadingDot", "Medizin.kiv.tmp-a1B2c3", true, true, false},
                    OldTemporaryCase{"noTargetName", "..tmp-a1B2c3", true, true, false},
                    OldTemporaryCase{"capitalTmp", ".Medizin.kiv.TMP-a1B2c3", true, true, false},
                    OldTemporaryCase{"otherSuffix", ".Medizin.kiv.tmp~a1B2c3", true, true, false},
                    OldTemporaryCase{"folderOfThatName", ".Medizin.kiv.tmp-a1B2c3", true, true, false, "folder"},
                    OldTemporaryCase{"linkOfThatName", ".Medizin.kiv.tmp-a1B2c3", true, true, false, "link"}),
    kiv::test::CaseName{});

TEST(SafeFileWriter, dayOldTemporaryOfTheOlderNaming_goesAtTheNextSave)
{
    TempDir dir;
    const std::string old = ".b.kiv.tmp-Qw3rTy";
    const std::string fresh = ".c.kiv.tmp-Qw3rTy";
    writeFile(dir.file(old), "alt");
    writeFile(dir.file(fresh), "neu");
    // 48 hours is past the one-day age, so the old file goes with the save of b.kiv although that
    // save targets another book, while the fresh one stays.
    fs::last_write_time(dir.file(old), fs::file_time_type::clock::now() - std::chrono::hours(48));
    ASSERT_TRUE(namedBook("B")->writeToFile(dir.file("b.kiv")));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{fresh, "b.kiv"}));
}

TEST(SafeFileWriter, everySaveSyncsTheFolderAfterTheRename)
{
    TempDir dir;
    auto owned = namedBook("Dauerhaft");
    Book &book = *owned;
    // folderSyncCount counts for the whole process, so the test compares against its value before
    // the write instead of against zero.
    const std::uint64_t before = SafeFileWriter::folderSyncCount();
    ASSERT_TRUE(book.writeToFile(dir.file("d.kiv")));
    EXPECT_EQ(SafeFileWriter::folderSyncCount(), before + 1);
}

// The file size limit used to end the process with SIGXFSZ in the middle of a save.
TEST(SafeFileWriter, fileSizeLimitEndsInAMessage_notInTheEndOfTheProcess)
{
    TempDir dir;
    Book book(dir.file("gross.kiv"));
    book.name = "Gro\xDF";
    addEntry(book, "a", "b");
    ASSERT_TRUE(book.save());
    const std::string before = readFile(book.fileName);
    addNoise(book, 20);

    const kiv::test::ChildEnd end = kiv::test::runInChild([&] {
        // With the default action restored, a SIGXFSZ would end the child, and the test would see
        // that signal instead of exit code 0.
        std::signal(SIGXFSZ, SIG_DFL);
        // 4096 bytes is below the size of the book with 20 noise entries, so the save must run
        // into the limit.
        rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        const Status st = book.save();
        // Exit 1 covers a save that succeeded as well as a message lacking the book's name or the
        // size reason.
        if (st || st.message().find("Gro\xDF") == std::string::npos ||
            st.message().find("gr\xF6\xDF" "er als erlaubt") == std::string::npos)
            return 1;
        return 0;
    });
    EXPECT_TRUE(end.exitedWith(0)) << "exit " << end.exitCode << ", signal " << end.signal;
    // The limit held only in the child; the parent still finds the earlier file unchanged and no
    // temporary beside it.
    EXPECT_EQ(readFile(book.fileName), before);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"gross.kiv"});
}

TEST(SafeFileWriter, reasonsAreGerman)
{
    TempDir dir;
    auto owned = namedBook("Fehlt");
    Book &book = *owned;
    // The folders on this path do not exist, and the message must carry the German reason for a
    // missing file or folder.
    const Status st = book.writeToFile(dir.file("gibt/es/nicht.kiv"));
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("Datei oder Verzeichnis nicht gefunden"), std::string::npos) << st.message();
}

TEST(UniqueFileName, longBookNamesAreCutToAWholeSafeLength)
{
    TempDir dir;
    const std::string name(400, 'x');
    // 400 characters are cut so that the whole file name, suffix included, is exactly 200 bytes.
    const std::string first = makeUniqueFileName(dir.path(), name, ".kiv");
    const std::string firstName = fs::path(first).filename().string();
    EXPECT_EQ(firstName.size(), 200u);
    EXPECT_EQ(firstName.substr(firstName.size() - 4), ".kiv");
    writeFile(first, "");
    // With the first name taken, a number goes before the suffix and the stem is shortened so that
    // the name stays within 200 bytes.
    const std::string second = fs::path(makeUniqueFileName(dir.path(), name, ".kiv")).filename().string();
    EXPECT_LE(second.size(), 200u);
    EXPECT_EQ(second.substr(second.size() - 5), "1.kiv");
    EXPECT_NE(second, firstName);
}
