/*
 * Runs kiv-tool's search over a folder of four books and compares its tab-separated book and title
 * rows, or its no-hits message, with a table of cases. The rows come ordered by book name without
 * regard to case, then by title. Separate tests cover the limit on the number of hits and the
 * calls that fail.
 */
#include "toolrun.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using kiv::test::runKivTool;
using kiv::test::TempDir;
using kiv::test::writeTestBook;

// File names give the slots; book names give the display order: "Alpha" before "beta", the
// book "Äpfel" after "Zoo".
class KivToolSearch : public ::testing::Test {
protected:
    KivToolSearch()
    {
        writeTestBook(m_dir.file("1.kiv"), "beta", "Obst", {{"Birne", "ein Haus"}});
        writeTestBook(m_dir.file("2.kiv"), "Alpha", "Obst",
                      {{"Zaun", "vor dem haus"}, {"Hausbau", "Haus und Hof"}, {"\xC4pfel", "rot<BR>gr\xFCn"},
                       {"weg", "Haus", true}});
        writeTestBook(m_dir.file("3.kiv"), "\xC4pfel", "Tiere", {{"Affenhaus", ""}});
        writeTestBook(m_dir.file("4.kiv"), "Zoo", "Tiere", {{"Haus", "x"}});
    }

    TempDir m_dir;
};

struct SearchCase {
    const char *name;
    std::vector<std::string> args; // after "search FOLDER"
    std::vector<std::string> lines;
};

class KivToolSearchCases : public KivToolSearch, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(KivToolSearchCases, printsRowsInDisplayOrderOrTheMessage)
{
    std::vector<std::string> args{"search", m_dir.path()};
    // Each case's arguments follow "search FOLDER".
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto run = runKivTool(m_dir, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.lines(), GetParam().lines);
}

const SearchCase kSearchCases[] = {
    // Title or text, one row per entry, deleted entries left out.
    {"allBooks",
     {"haus"},
     {"Alpha\tHausbau", "Alpha\tZaun", "beta\tBirne", "Zoo\tHaus", "Äpfel\tAffenhaus"}},
    {"umlautsIgnoreCase", {"äpfel"}, {"Alpha\tÄpfel"}},
    {"umlautExact", {"ÄPF"}, {"Alpha\tÄpfel"}},
    {"sharpSIsNotSs", {"grüss"}, {"keine Fundstellen für \"grüss\""}},
    {"tagsAreText", {"BR"}, {"Alpha\tÄpfel"}},
    {"category", {"haus", "--category", "1.kiv"}, {"Alpha\tHausbau", "Alpha\tZaun", "beta\tBirne"}},
    {"book", {"haus", "--book", "4.kiv"}, {"Zoo\tHaus"}},
    {"bookWithoutHit", {"Birne", "--book", "2.kiv"}, {"keine Fundstellen für \"Birne\""}},
    {"emptyText", {""}, {"keine Fundstellen für \"\""}},
};

INSTANTIATE_TEST_SUITE_P(Cases, KivToolSearchCases, ::testing::ValuesIn(kSearchCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(KivToolSearch, moreThan101HitsListTheFirst101InScanOrderSorted)
{
    // Titles fall in list order, so the first 101 matches are E149 down to E049.
    std::vector<kiv::test::TestEntry> entries;
    // E048 down to E000 also match, but they fall past the limit, so they are absent even though
    // they would sort first.
    for (int i = 149; i >= 0; --i)
        entries.push_back({"E" + std::string(i < 100 ? "0" : "") + std::string(i < 10 ? "0" : "") + std::to_string(i),
                           "Treffer"});
    writeTestBook(m_dir.file("5.kiv"), "Gro\xDF", "", entries);
    const auto run = runKivTool(m_dir, {"search", m_dir.path(), "treffer"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = run.lines();
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.front(), "Groß\tE049");
    EXPECT_EQ(lines.back(), "Groß\tE149");
}

TEST_F(KivToolSearch, unknownBookAndMissingFolderFail)
{
    auto run = runKivTool(m_dir, {"search", m_dir.path(), "haus", "--book", "9.kiv"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("9.kiv: no such book"), std::string::npos) << run.err;
    run = runKivTool(m_dir, {"search", m_dir.file("fehlt"), "haus"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no such folder"), std::string::npos) << run.err;
    // An unknown option fails with the usage text rather than being ignored.
    run = runKivTool(m_dir, {"search", m_dir.path(), "haus", "--scope", "1.kiv"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
}

} // namespace
