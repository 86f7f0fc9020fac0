/*
 * Checks kiv-tool's link command, which prints one entry's display text with the titles of other
 * entries in the folder turned into anchors that carry those entries' IDs. A fixture writes two
 * books into a fresh folder. runLink sends the tool's output to files and reads them back. A table
 * of failing calls checks for exit code 2, empty standard output and a message on standard error.
 */
#include "support/tempdir.h"

#include "core/engine/book.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using kiv::test::readFile;
using kiv::test::TempDir;

struct LinkRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// kiv-tool link through the shell, output into files of the folder. The folder is a fresh
// temporary one, whose name needs no quoting beyond single quotes.
LinkRun runLink(const TempDir &dir, const std::vector<std::string> &args)
{
    std::string command = std::string("'") + KIV_TOOL_PATH + "' link";
    for (const std::string &a : args)
        command += " '" + a + "'";
    // The output files have fixed names in the folder, so each run overwrites the files of the run
    // before it.
    command += " >'" + dir.file("link.out") + "' 2>'" + dir.file("link.err") + "'";
    const int status = std::system(command.c_str());
    LinkRun run;
    // A run killed by a signal reads as 128 plus the signal number, as in the shell, so it can
    // never pass as exit code 0 or 2.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(dir.file("link.out"));
    run.err = readFile(dir.file("link.err"));
    return run;
}

// On failure the ASSERTs end only this helper; the calling test goes on and fails later.
void writeBook(const std::string &path, const std::vector<std::pair<std::string, std::string>> &entries)
{
    kiv::core::Book book;
    for (const auto &[title, text] : entries) {
        auto entry = book.makeEntry();
        entry->title = title;
        entry->text = text;
        ASSERT_TRUE(book.addEntry(std::move(entry)).ok());
    }
    ASSERT_TRUE(book.writeToFile(path).ok());
}

// Slots follow the file names: a.kiv is slot 0 (IDs from 1), b.kiv slot 1 (IDs from 65537).
class KivToolLink : public ::testing::Test {
protected:
    KivToolLink()
    {
        writeBook(m_dir.file("b.kiv"), {{"Fluss", "Wasser"}});
        writeBook(m_dir.file("a.kiv"),
                  {{"Paris", "Paris liegt an der <B>Seine</B>."}, {"Seine", "Fluss durch Paris und die Stra\xDF" "e"}});
    }

    TempDir m_dir;
};

TEST_F(KivToolLink, printsDisplayTextWithLinksAcrossBooks)
{
    LinkRun r = runLink(m_dir, {m_dir.path(), "a.kiv", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Seine is a.kiv's second entry, ID 2, so the word gets HREF 2; Paris, the entry being
    // printed, is not linked in its own text.
    EXPECT_EQ(r.out, "Paris liegt an der <B><A HREF=\"2\">Seine</A></B>.");

    // The book may be named with its folder; the bytes come out as Windows-1252.
    r = runLink(m_dir, {m_dir.path(), m_dir.file("a.kiv"), "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Position 1 is Seine: Fluss links to b.kiv's first entry, 65536 + 1 = 65537, and Paris links
    // to ID 1.
    EXPECT_EQ(r.out, "<A HREF=\"65537\">Fluss</A> durch <A HREF=\"1\">Paris</A> und die Stra\xDF" "e");
}

struct LinkErrorCase {
    const char *name;
    std::vector<std::string> args; // "@" stands for the folder
    const char *message;
};

class KivToolLinkErrors : public KivToolLink, public ::testing::WithParamInterface<LinkErrorCase> {};

TEST_P(KivToolLinkErrors, failsWithMessageAndExitCode2)
{
    // A copy, because the "@" placeholders are replaced with the fixture's folder, which is only
    // known at run time.
    std::vector<std::string> args = GetParam().args;
    for (std::string &a : args)
        if (a == "@")
            a = m_dir.path();
    const LinkRun r = runLink(m_dir, args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Link, KivToolLinkErrors,
    ::testing::Values(LinkErrorCase{"bookNotInFolder", {"@", "c.kiv", "0"}, "c.kiv: no such book"},
                      LinkErrorCase{"positionOutOfRange", {"@", "a.kiv", "2"}, "out of range: a.kiv has 2 entries"},
                      LinkErrorCase{"negativePosition", {"@", "a.kiv", "-1"}, "not a list position"},
                      LinkErrorCase{"positionNotANumber", {"@", "a.kiv", "1x"}, "not a list position"},
                      LinkErrorCase{"emptyPosition", {"@", "a.kiv", ""}, "not a list position"},
                      LinkErrorCase{"noSuchFolder", {"/nonexistent-kiv-folder", "a.kiv", "0"}, "no such folder"},
                      LinkErrorCase{"missingArgument", {"@", "a.kiv"}, "usage: kiv-tool link"}),
    [](const ::testing::TestParamInfo<LinkErrorCase> &info) { return std::string(info.param.name); });

} // namespace
