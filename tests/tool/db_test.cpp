/*
 * Runs the built tool's db-tables and db-rows commands against the shared Access fixture files and
 * checks their output and error reports. The test fixture skips every test when the probe fixture
 * is absent, and gives each test its own temporary folder for runKivTool. db-rows prints JSON with
 * columns, total and rows, which the tests parse with nlohmann::json.
 */
#include "toolrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

using kiv::test::runKivTool;
using kiv::test::TempDir;

// The folder comes from the build through KIV_MDB_FIXTURES, and every fixture path below is this
// folder plus a file name.
const std::string kFixtures = KIV_MDB_FIXTURES;

class KivToolDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only this one fixture is probed, although the tests also open testUnicodeCompV2003.mdb
        // and expect it to sit beside it.
        if (!std::filesystem::exists(kFixtures + "/testIndexCodesV1997.mdb"))
            GTEST_SKIP() << "Access fixtures missing in " << kFixtures
                         << " (the shared fixtures belong beside the checkout in ../shared/fixtures/mdb)";
    }

    TempDir m_dir;
};

TEST_F(KivToolDb, tablesListsOneTablePerLine)
{
    const auto run = runKivTool(m_dir, {"db-tables", kFixtures + "/testUnicodeCompV2003.mdb"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // This fixture holds a single table, so the whole output is one line of two tab-separated
    // fields.
    EXPECT_EQ(run.out, "Table\ttable\n");
}

TEST_F(KivToolDb, rowsPrintsFieldsWithFormatsAndLimit)
{
    const auto run = runKivTool(m_dir, {"db-rows", kFixtures + "/testIndexCodesV1997.mdb", "Table8", "--limit", "3",
                                        "--format", "2=#,##0.00;(#,##0.00)"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["columns"][1]["name"], "data");
    EXPECT_EQ(json["columns"][1]["numeric"], true);
    // With --limit 3 the reported total equals the limit here, and exactly three rows come back.
    EXPECT_EQ(json["total"], 3);
    ASSERT_EQ(json["rows"].size(), 3u);
    // No --decimal or --thousands is given, so the expected "3.245,00" shows the defaults: a dot
    // between thousands and a comma before the decimals.
    EXPECT_EQ(json["rows"][1], nlohmann::json::array({"row1", "3.245,00"}));
}

TEST_F(KivToolDb, rowsTextIsUtf8)
{
    // Here both separators are set explicitly to the dot-decimal style, so only the text column is
    // under test.
    const auto run = runKivTool(m_dir, {"db-rows", kFixtures + "/testUnicodeCompV2003.mdb", "Table", "--limit", "2",
                                        "--decimal", ".", "--thousands", ","});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["rows"][1][1], "\xC3\xA4\xC3\xA4kk\xC3\xB6si\xC3\xA4");
}

TEST_F(KivToolDb, failuresAreReportedWithTheReadersMessage)
{
    // Kunden is not a table of this fixture, so the reader's failure comes through with exit
    // status 2 and its own message.
    auto run = runKivTool(m_dir, {"db-rows", kFixtures + "/testIndexCodesV1997.mdb", "Kunden"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Die Datenbank kann nicht gelesen werden: Die Tabelle \xE2\x80\x9EKunden\xE2\x80\x9C"),
              std::string::npos)
        << run.err;
    // Field numbers start at 1, so field 0 in --format is refused and the message names the
    // option.
    run = runKivTool(m_dir, {"db-rows", kFixtures + "/testIndexCodesV1997.mdb", "Table8", "--format", "0=0.00"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--format"), std::string::npos);
}

} // namespace
