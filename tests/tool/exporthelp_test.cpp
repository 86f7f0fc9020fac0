/*
 * Checks export-help, which writes a book as an RTF help file beside it and prints that file's
 * path. The file is named "help" plus the book's file name plus ".rtf". Failures end with status
 * 2, name the cause on stderr and print nothing on stdout.
 */
#include "toolrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kiv::test::readFile;
using kiv::test::runKivTool;
using kiv::test::TempDir;
using kiv::test::writeTestBook;

TEST(KivToolExportHelp, writesTheTopicFileBesideTheBook)
{
    TempDir dir;
    // The second title holds braces and its text holds bold markup, so the RTF must escape the
    // first and convert the second.
    writeTestBook(dir.file("Medizin.kiv"), "Medizin", "", {{"A", "y"}, {"Herz {x}", "<B>x</B>"}});
    const auto run = runKivTool(dir, {"export-help", dir.file("Medizin.kiv")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string path = dir.file("helpMedizin.kiv.rtf");
    EXPECT_EQ(run.out, path + "\n");
    const std::string rtf = readFile(path);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi \\deff0\\deflang1024 \r\n", 0), 0u);
    EXPECT_NE(rtf.find("\\page\r\n#{\\footnote 1}\r\n${\\footnote Herz \\{x\\}}\r\n"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\pard\\f1\\fs20{\\b x\\b0 }}\r\n\\par\r\n}\r\n"), std::string::npos) << rtf;
    // find and rfind agree only when there is a single break, because the earlier check already
    // found at least one.
    EXPECT_EQ(rtf.find("\\page"), rtf.rfind("\\page")) << "one break between two topics";
}

TEST(KivToolExportHelp, failsOnMissingBookAndUnwritableTarget)
{
    TempDir dir;
    auto run = runKivTool(dir, {"export-help", dir.file("fehlt.kiv")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no such file"), std::string::npos) << run.err;

    writeTestBook(dir.file("B.kiv"), "B", "", {{"A", "x"}});
    std::filesystem::create_directory(dir.file("helpB.kiv.rtf")); // a folder where the file goes
    // The message names the blocked target file, and no path is printed because nothing was
    // written.
    run = runKivTool(dir, {"export-help", dir.file("B.kiv")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("helpB.kiv.rtf"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

} // namespace
