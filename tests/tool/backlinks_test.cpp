/*
 * Runs the tool's backlinks command over a folder of two test books and checks its plain output,
 * its JSON output and its error exits. The fixture writes both books before each test. A table of
 * bad arguments expects exit code 2, a matching message on stderr and nothing on stdout.
 */
#include "toolrun.h"

#include "support/casename.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using kiv::test::runKivTool;
using kiv::test::TempDir;
using kiv::test::writeTestBook;

// Slots follow the file names: a.kiv is slot 0, b.kiv slot 1.
class KivToolBacklinks : public ::testing::Test {
protected:
    // The third entry of a.kiv is written with true and mentions Seine, yet it is missing from the
    // expected output.
    KivToolBacklinks()
    {
        writeTestBook(m_dir.file("a.kiv"), "Erdkunde", "",
                      {{"Paris", "Stadt an der <B>Seine</B>"}, {"Seine", "Fluss"}, {"Alt", "Seine", true}});
        writeTestBook(m_dir.file("b.kiv"), "Fl\xFCsse", "", {{"Loire", "L\xE4nger als die Seine."}});
    }

    TempDir m_dir;
};

TEST_F(KivToolBacklinks, printsOneLinePerLinkingEntryDeletedOnesLeftOut)
{
    // Position 1 is the entry Seine. Each line gives the linking entry's position in its own book
    // (0 for both here), the book's title, the entry title, and the text with markup dropped and
    // the word in brackets. Non-ASCII bytes come back re-encoded as two-byte sequences.
    const auto run = runKivTool(m_dir, {"backlinks", m_dir.path(), "a.kiv", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.lines(), (std::vector<std::string>{"0\tErdkunde\tParis\tStadt an der [Seine]",
                                                     "0\tFl\xC3\xBCsse\tLoire\tL\xC3\xA4nger als die [Seine]."}));
}

TEST_F(KivToolBacklinks, printsJsonNamingFileAndPosition)
{
    const auto run = runKivTool(m_dir, {"backlinks", m_dir.path(), "a.kiv", "1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = nlohmann::json::parse(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]["file"], "b.kiv");
    EXPECT_EQ(rows[1]["position"], 0);
    EXPECT_EQ(rows[1]["word"], "Seine");
    EXPECT_EQ(rows[1]["after"], ".");
}

struct BadArgs {
    const char *name;
    std::vector<std::string> args; // after FOLDER
    const char *message;
};

class KivToolBacklinksErrors : public KivToolBacklinks, public ::testing::WithParamInterface<BadArgs> {};

TEST_P(KivToolBacklinksErrors, sayWhatIsWrong)
{
    std::vector<std::string> args{"backlinks", m_dir.path()};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // The message only has to appear somewhere in stderr; the rest of the text is free.
    const auto run = runKivTool(m_dir, args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, KivToolBacklinksErrors,
                         ::testing::Values(BadArgs{"positionOutOfRange", {"a.kiv", "3"}, "out of range"},
                                           BadArgs{"positionNotANumber", {"a.kiv", "x"}, "not a list position"},
                                           BadArgs{"unknownOption", {"a.kiv", "0", "--xml"}, "usage:"},
                                           BadArgs{"missingBook", {"c.kiv", "0"}, "c.kiv"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
