/*
 * Runs kiv-tool commands that write book files into a folder whose LibraryLock this test holds in
 * place of the running program. Each such command must exit with 2, name the running program and
 * the holder's process, and leave the folder as it was. The same commands work in other folders
 * and after the lock is released.
 */
#include "toolrun.h"

#include "core/shell/librarylock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include <unistd.h>

namespace {

using kiv::core::LibraryLock;
using kiv::test::runKivTool;
using kiv::test::TempDir;

// The running program holds its library's lock; this test holds it in its place.
TEST(KivToolLibraryLock, createIntoARunningLibraryIsRefused_otherFoldersAndLaterRunsAreNot)
{
    TempDir library;
    TempDir work;
    // A unique_ptr, so that reset() can end the holder partway through the test; the lock is held
    // before the first tool run.
    auto running = std::make_unique<LibraryLock>(library.path());
    ASSERT_TRUE(running->acquire()) << running->error();

    const std::string json = R"({"name": "Neu", "entries": [{"title": "A"}]})";
    kiv::test::ToolRun run = runKivTool(work, {"create", library.file("neu.kiv")}, json);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Kiv! l\u00e4uft gerade"), std::string::npos) << run.err;
    // The holder is this test process, so its own getpid() must appear in the message.
    EXPECT_NE(run.err.find("Prozess " + std::to_string(getpid())), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(library.file("neu.kiv")));

    // The lock is still held, but this target lies in the work folder, which nobody has locked.
    run = runKivTool(work, {"create", work.file("neu.kiv")}, json);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    running.reset(); // the program has ended
    run = runKivTool(work, {"create", library.file("neu.kiv")}, json);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(library.file("neu.kiv")));
}

// Every command that writes a book file of the folder refuses in the same way, and leaves the
// book as it was.
TEST(KivToolLibraryLock, importPublishAndUpdateIntoARunningLibraryAreRefused)
{
    TempDir library;
    TempDir work;
    kiv::test::writeTestBook(library.file("buch.kiv"), "Buch", "K", {{"Eintrag", "Text"}});
    {
        // The temporary stream closes at the end of the statement, so the source text is on disk
        // before any import reads it.
        std::ofstream(work.file("quelle.txt")) << "Titel;Text\n";
    }
    const auto before = std::filesystem::last_write_time(library.file("buch.kiv"));
    LibraryLock running(library.path());
    ASSERT_TRUE(running.acquire()) << running.error();

    const std::vector<std::vector<std::string>> commands = {
        {"import", work.file("quelle.txt"), "--add", library.file("buch.kiv")},
        {"import", work.file("quelle.txt"), "--new", library.file("neu.kiv")},
        {"publish", library.file("buch.kiv"), "--file", work.file("kopie.kiv"), "--level", "0"},
        {"update", library.path()},
    };
    for (const auto &args : commands) {
        const kiv::test::ToolRun run = runKivTool(work, args);
        EXPECT_EQ(run.exitCode, 2) << args[0];
        EXPECT_NE(run.err.find("Kiv! l\u00e4uft gerade"), std::string::npos) << args[0] << ": " << run.err;
    }
    // The unchanged modification time shows that none of the four runs rewrote the book, beyond
    // each of them reporting failure.
    EXPECT_EQ(std::filesystem::last_write_time(library.file("buch.kiv")), before);
    EXPECT_FALSE(std::filesystem::exists(library.file("neu.kiv")));
}

} // namespace
