#include "core/shell/librarylock.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace kiv::core;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

// A child process that takes the lock of `folder`, says so through a pipe and waits to be killed,
// as a running program would until it crashes.
class LockingChild {
public:
    explicit LockingChild(const std::string &folder)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            LibraryLock lock(folder);
            const char ok = lock.acquire() ? '1' : '0';
            (void)!write(fds[1], &ok, 1);
            for (;;)
                pause();
        }
        close(fds[1]);
        char ok = 0;
        m_locked = read(fds[0], &ok, 1) == 1 && ok == '1';
        close(fds[0]);
    }
    ~LockingChild() { crash(); }

    bool locked() const { return m_locked; }
    pid_t pid() const { return m_pid; }
    void crash()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

TEST(LibraryLock, secondHolderIsRefusedAndToldWhoHoldsIt_untilTheFirstLetsGo)
{
    TempDir dir;
    auto first = std::make_unique<LibraryLock>(dir.path());
    ASSERT_TRUE(first->acquire()) << first->error();
    EXPECT_TRUE(first->acquire()) << "taking it twice is harmless";
    EXPECT_EQ(std::stol(readFile(dir.file("kiv.lock"))), static_cast<long>(getpid()));

    LibraryLock second(dir.path().substr(0, dir.path().size() - 1)); // without the separator
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(second.holder(), static_cast<long>(getpid()));
    EXPECT_TRUE(second.error().empty());
    EXPECT_EQ(LibraryLock::runningHolder(dir.path()), static_cast<long>(getpid()));

    first.reset();
    EXPECT_EQ(LibraryLock::runningHolder(dir.path()), std::nullopt) << "a clean exit frees the library";
    EXPECT_TRUE(second.acquire());
    EXPECT_FALSE(second.holder());
}

TEST(LibraryLock, crashedHolderNeverBlocksTheNextStart)
{
    TempDir dir;
    LockingChild child(dir.path());
    ASSERT_TRUE(child.locked());
    const long pid = child.pid();
    EXPECT_EQ(LibraryLock::runningHolder(dir.path()), pid);
    LibraryLock mine(dir.path());
    EXPECT_FALSE(mine.acquire());
    EXPECT_EQ(mine.holder(), pid);

    child.crash(); // its id stays in the file
    EXPECT_EQ(std::stol(readFile(dir.file("kiv.lock"))), pid);
    EXPECT_EQ(LibraryLock::runningHolder(dir.path()), std::nullopt);
    EXPECT_TRUE(mine.acquire());
    EXPECT_EQ(std::stol(readFile(dir.file("kiv.lock"))), static_cast<long>(getpid()));
}

TEST(LibraryLock, leftoverOrForeignFileContentDoesNotCount)
{
    for (const char *content : {"", "Unsinn", "999999999 1\n", "-5\n"}) {
        TempDir dir;
        writeFile(dir.file("kiv.lock"), content);
        EXPECT_EQ(LibraryLock::runningHolder(dir.path()), std::nullopt) << content;
        LibraryLock lock(dir.path());
        EXPECT_TRUE(lock.acquire()) << content;
    }
}

TEST(LibraryLock, folderThatCannotHoldTheFileSaysWhy)
{
    TempDir dir;
    LibraryLock lock(dir.file("fehlt/"));
    EXPECT_FALSE(lock.acquire());
    EXPECT_FALSE(lock.holder());
    EXPECT_FALSE(lock.error().empty());
    EXPECT_EQ(LibraryLock::runningHolder(dir.file("fehlt/")), std::nullopt);
}

TEST(LibraryLock, writingABookIntoARunningLibraryIsRefusedWithTheReason)
{
    TempDir dir;
    EXPECT_TRUE(checkLibraryFree(dir.file("neu.kiv")));
    LockingChild child(dir.path());
    ASSERT_TRUE(child.locked());
    const Status status = checkLibraryFree(dir.file("neu.kiv"));
    ASSERT_FALSE(status);
    EXPECT_NE(status.message().find("Prozess " + std::to_string(child.pid())), std::string::npos) << status.message();
    EXPECT_NE(status.message().find(dir.path().substr(0, dir.path().size() - 1)), std::string::npos);
    TempDir other;
    EXPECT_TRUE(checkLibraryFree(other.file("neu.kiv"))) << "another folder is free";
}

} // namespace

namespace {

// Holding the library, this process knows that no writer of the library is at work in its folder:
// temporary files of the older naming go at once, whatever their age. Anything else stays.
TEST(LibraryLock, takingItRemovesTemporariesOfTheOlderNaming)
{
    TempDir dir;
    writeFile(dir.file(".Medizin.kiv.tmp-a1B2c3"), "halb geschrieben");
    writeFile(dir.file(".Medizin.kiv.tmp-a1B2c"), "fremd");
    writeFile(dir.file("Medizin.kiv"), "Buch");
    LibraryLock lock(dir.path());
    ASSERT_TRUE(lock.acquire()) << lock.error();
    EXPECT_FALSE(std::filesystem::exists(dir.file(".Medizin.kiv.tmp-a1B2c3")));
    EXPECT_EQ(readFile(dir.file(".Medizin.kiv.tmp-a1B2c")), "fremd");
    EXPECT_EQ(readFile(dir.file("Medizin.kiv")), "Buch");
}

// A second copy that is refused the lock must not touch the files of the one that holds it.
TEST(LibraryLock, refusedCopyLeavesTheTemporariesAlone)
{
    TempDir dir;
    LibraryLock first(dir.path());
    ASSERT_TRUE(first.acquire());
    writeFile(dir.file(".Medizin.kiv.tmp-a1B2c3"), "wird geschrieben");
    LockingChild child(dir.path());
    EXPECT_FALSE(child.locked());
    // The child process is refused (this process holds the lock); it must not remove the file.
    EXPECT_TRUE(std::filesystem::exists(dir.file(".Medizin.kiv.tmp-a1B2c3")));
}

} // namespace
