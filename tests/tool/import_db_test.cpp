// `import` and `import-preview` with a database source: the shared Access fixtures and SQLite
// files written here.
#include "toolrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

using kiv::test::runKivTool;
using kiv::test::TempDir;

// Members are built before the constructor body runs, so m_dir already exists when sqlitePath() is
// called. The body creates table Preise with the four fields Name, Hinweis, Betrag and Gruppe and
// three rows, one with a NULL Hinweis and one with a negative amount.
class KivToolImportDb : public ::testing::Test {
protected:
    KivToolImportDb()
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(sqlitePath().c_str(), &db), SQLITE_OK);
        const char *sql = "CREATE TABLE Preise(Name TEXT, Hinweis TEXT, Betrag REAL, Gruppe TEXT);"
                          "INSERT INTO Preise VALUES('Tisch', 'Eiche', 1234.5, 'A');"
                          "INSERT INTO Preise VALUES('Stuhl', NULL, -3, 'B');"
                          "INSERT INTO Preise VALUES('Lampe', 'hell', 0.005, 'A');";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    std::string sqlitePath() const { return m_dir.file("laden.sqlite"); }

    // Reads a book back through the tool's dump command. A non-zero status fails the test, but the
    // output is still parsed.
    nlohmann::json dump(const std::string &book)
    {
        const auto run = runKivTool(m_dir, {"dump", book});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::json::parse(run.out);
    }

    TempDir m_dir;
};

TEST_F(KivToolImportDb, accessTableBecomesABook)
{
    // The Access fixture is checked in this test alone, since the other tests need only the SQLite
    // file.
    const std::string fixture = std::string(KIV_MDB_FIXTURES) + "/testIndexCodesV1997.mdb";
    if (!std::filesystem::exists(fixture))
        GTEST_SKIP() << "Access fixture missing: " << fixture;
    const auto run = runKivTool(m_dir, {"import", fixture, "--table", "Table1", "--new", m_dir.file("t.kiv")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // import prints the number of entries written, here one for each of the 275 rows of Table1.
    EXPECT_EQ(run.out, "275\n");
    const auto book = dump(m_dir.file("t.kiv"));
    ASSERT_EQ(book["entries"].size(), 275u);
    EXPECT_EQ(book["entries"][0]["title"], "row0");
    EXPECT_EQ(book["entries"][0]["text"], "AA<BR>");
}

TEST_F(KivToolImportDb, formatsTargetsAndConditionsOnSqlite)
{
    // Field 3 is Betrag. The format "0.00;(0.00)" gives negatives a second section in parentheses
    // without a sign, --title 3 adds the amount to the title, and --where 4=A keeps rows whose
    // Gruppe is A.
    const std::vector<std::string> options = {"--table", "Preise", "--format", "3=0.00;(0.00)", "--title", "3",
                                              "--where", "4=A", "--decimal", ",", "--thousands", "."};
    std::vector<std::string> args = {"import-preview", sqlitePath()};
    args.insert(args.end(), options.begin(), options.end());
    auto run = runKivTool(m_dir, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto preview = nlohmann::json::parse(run.out);
    EXPECT_EQ(preview["columns"][2]["numeric"], true);
    // The preview rows still list Stuhl, whose group is B. Its NULL shows as an empty string, and
    // -3 shows as "(3,00)" through the negative section and the comma decimal.
    EXPECT_EQ(preview["rows"][1], nlohmann::json::array({"Stuhl", "", "(3,00)", "B"}));
    // Only the entries follow --where, which leaves Tisch and Lampe.
    ASSERT_EQ(preview["entries"].size(), 2u);
    // The title joins the name with the formatted amount. 1234.5 becomes "1234,50" with no
    // thousands group, because this format has none.
    EXPECT_EQ(preview["entries"][0]["title"], "Tisch 1234,50");

    // The same options, run as a real import into a new book, must give the same two filtered
    // entries.
    args[0] = "import";
    args.insert(args.end(), {"--new", m_dir.file("p.kiv")});
    run = runKivTool(m_dir, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto book = dump(m_dir.file("p.kiv"));
    ASSERT_EQ(book["entries"].size(), 2u);
    // 0.005 under "0.00" is expected to come out as "0,01".
    EXPECT_EQ(book["entries"][1]["title"], "Lampe 0,01");
    EXPECT_EQ(book["entries"][1]["text"], "hell<BR>");
}

TEST_F(KivToolImportDb, savedDatabaseSettingComesBack)
{
    // The preview saves its options in the given ini file under the name Preise.
    auto run = runKivTool(m_dir, {"import-preview", sqlitePath(), "--table", "Preise", "--format", "3=#,##0.00",
                                  "--text", "3", "--ini", m_dir.file("kiv.ini"), "--save", "Preise"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string ini = kiv::test::readFile(m_dir.file("kiv.ini"));
    // The keys record the source kind, the table, and a per-field format and text flag, each
    // numbered by field.
    for (const char *key : {"RowsMethod=ADO", "Table=Preise", "FieldsFormat3=#,##0.00", "FieldsAdd3=1"})
        EXPECT_NE(ini.find(key), std::string::npos) << key << " in\n" << ini;
    EXPECT_EQ(ini.find("FieldsAdd5"), std::string::npos) << "only the table's four fields are saved";

    // Loading the setting restores the table, format and text choice without repeating them. No
    // --decimal is given, so the default dot thousands and comma decimal apply.
    run = runKivTool(m_dir, {"import-preview", sqlitePath(), "--ini", m_dir.file("kiv.ini"), "--load", "Preise"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto preview = nlohmann::json::parse(run.out);
    EXPECT_EQ(preview["table"], "Preise");
    // Field 2 (Hinweis) and field 3 (Betrag) both land in the text, each followed by <BR>.
    EXPECT_EQ(preview["entries"][0]["text"], "Eiche<BR>1.234,50<BR>");
}

// One refused import: a case name that becomes the test name, the options added after the fixed
// import arguments, and a piece of the expected stderr message.
struct RefusedCase {
    const char *name;
    std::vector<std::string> options;
    const char *error;
};

// Derives from the SQLite fixture so that every case has the Preise file to import from.
class KivToolImportDbRefused : public KivToolImportDb, public testing::WithParamInterface<RefusedCase> {};

// A refused import writes no book.
TEST_P(KivToolImportDbRefused, saysWhyAndWritesNothing)
{
    // Every case targets a new book, so checking that x.kiv does not exist shows that nothing was
    // written.
    std::vector<std::string> args = {"import", sqlitePath(), "--new", m_dir.file("x.kiv")};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const auto run = runKivTool(m_dir, args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("x.kiv")));
}

// The cases are: no --table at all, a table the file lacks, text field 7 in a four-field table, a
// separator option that applies only to text sources, and field number 0 in --format.
INSTANTIATE_TEST_SUITE_P(
    Cases, KivToolImportDbRefused,
    testing::Values(RefusedCase{"noTable", {}, "--table NAME"},
                    RefusedCase{"unknownTable", {"--table", "Kunden"}, "Die Datenbank kann nicht gelesen werden"},
                    RefusedCase{"fieldBeyondTheColumns", {"--table", "Preise", "--text", "7"}, "only 4 fields"},
                    RefusedCase{"textOption", {"--table", "Preise", "--separator", ","}, "for text sources"},
                    RefusedCase{"formatFieldZero", {"--table", "Preise", "--format", "0=0.00"}, "1 to 100"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
