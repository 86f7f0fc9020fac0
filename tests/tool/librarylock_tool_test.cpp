#include "toolrun.h"

#include "core/shell/librarylock.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    auto running = std::make_unique<LibraryLock>(library.path());
    ASSERT_TRUE(running->acquire()) << running->error();

    const std::string json = R"({"name": "Neu", "entries": [{"title": "A"}]})";
    kiv::test::ToolRun run = runKivTool(work, {"create", library.file("neu.kiv")}, json);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Kiv! l\u00e4uft gerade"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Prozess " + std::to_string(getpid())), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(library.file("neu.kiv")));

    run = runKivTool(work, {"create", work.file("neu.kiv")}, json);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    running.reset(); // the program has ended
    run = runKivTool(work, {"create", library.file("neu.kiv")}, json);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(library.file("neu.kiv")));
}

} // namespace
