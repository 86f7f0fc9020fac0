// SQLite files written here, read through the same reader process as Access files.
#include "dbtestsupport.h"

#include "support/tempdir.h"

#include <algorithm>

namespace kiv::core {
namespace {

using test::readTable;

// Fixture whose write puts the given SQL into daten.sqlite in a fresh temporary directory and
// returns the path.
class SqliteReaderTest : public testing::Test {
protected:
    std::string write(const std::string &sql)
    {
        const std::string path = m_dir.file("daten.sqlite");
        test::writeSqlite(path, sql);
        return path;
    }

    test::TempDir m_dir;
};

TEST_F(SqliteReaderTest, listsTablesAndViewsInOrderWithHiddenNamesFlagged)
{
    // The script creates two tables, a view, a table with a non-ASCII name and an index. The index
    // is not listed, so four entries are expected, in creation order.
    auto client = test::openedClient(write("CREATE TABLE Kunden(Name TEXT);"
                                           "CREATE TABLE \"~TMPCLP4711\"(x);"
                                           "CREATE VIEW Auswahl AS SELECT Name FROM Kunden;"
                                           "CREATE TABLE \"Gr\xC3\xB6\xC3\x9F" "en\"(x);"
                                           "CREATE INDEX i ON Kunden(Name);"));
    std::vector<DbTable> tables;
    ASSERT_TRUE(client->tables(tables).ok());
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].name, "Kunden");
    EXPECT_FALSE(tables[0].hidden());
    EXPECT_EQ(tables[1].name, "~TMPCLP4711");
    EXPECT_TRUE(tables[1].hidden());
    EXPECT_EQ(tables[2].name, "Auswahl");
    // query is set for the view, which is how views are told apart from tables.
    EXPECT_TRUE(tables[2].query);
    // The name was written as UTF-8 but comes back in the client's one-byte-per-letter encoding,
    // so tableInfo below must map it back to find the table.
    EXPECT_EQ(tables[3].name, "Gr\xF6\xDF" "en");
    // A name that is not ASCII finds its table again.
    DbTableInfo info;
    EXPECT_TRUE(client->tableInfo(tables[3].name, info).ok());
}

// One declared column type, and whether the reader should treat that column as numeric.
struct AffinityCase {
    const char *declared;
    bool numeric;
};

TEST_F(SqliteReaderTest, numericColumnsFollowDeclaredTypeAffinity)
{
    // The expectations follow SQLite affinity by substring. INT is checked first, then CHAR, CLOB
    // or TEXT, then BLOB or an empty type, then REAL, FLOA or DOUB, and anything else falls to
    // NUMERIC. So CHARINT and FLOATING POINT (which contains INT) are numeric, and so is STRING,
    // which matches no rule.
    const AffinityCase cases[] = {
        {"INTEGER", true},  {"BIGINT", true},      {"UNSIGNED BIG INT", true}, {"REAL", true},
        {"DOUBLE", true},   {"FLOAT", true},       {"NUMERIC", true},          {"DECIMAL(10,2)", true},
        {"BOOLEAN", true},  {"DATE", true},        {"TEXT", false},            {"VARCHAR(20)", false},
        {"CLOB", false},    {"BLOB", false},       {"", false},                {"CHARINT", true},
        {"FLOATING POINT", true}, {"STRING", true},
    };
    // Builds one column per case, named c0, c1 and so on, so column i matches case i.
    std::string sql = "CREATE TABLE t(";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        sql += std::string(i ? ", " : "") + "c" + std::to_string(i) + " " + cases[i].declared;
    auto client = test::openedClient(write(sql + ");"));
    DbTableInfo info;
    ASSERT_TRUE(client->tableInfo("t", info).ok());
    ASSERT_EQ(info.columns.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(info.columns[i].numeric, cases[i].numeric) << cases[i].declared;
        // typeName keeps the declared text exactly as written, including the size in parentheses
        // and an empty type.
        EXPECT_EQ(info.columns[i].typeName, cases[i].declared);
    }
}

TEST_F(SqliteReaderTest, valuesOfEveryStorageClass)
{
    // Row one holds one value of each storage class plus a NULL. Row two holds empty texts, NULLs
    // and k.A. in the NUMERIC column, which cannot become a number and so stays text.
    auto client = test::openedClient(
        write("CREATE TABLE t(Titel TEXT, Menge INTEGER, Preis REAL, Betrag NUMERIC, Daten BLOB, Leer TEXT);"
              "INSERT INTO t VALUES('Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xE2\x88\x9E', 1234567, -1234.5, '12.5', x'00FF10', NULL);"
              "INSERT INTO t VALUES('', NULL, 0.1, 'k.A.', NULL, '');"));
    DbTableInfo info;
    ASSERT_TRUE(client->tableInfo("t", info).ok());
    EXPECT_EQ(info.rowCount, 2u);
    TableReader::Options options;
    // Formats match columns by position. Four formats for six columns leave Daten and Leer without
    // one, and the first is ignored because Titel is text.
    options.formats = {"0.00", "#,##0", "#,##0.00;(#,##0.00)", "0.00"};
    const auto rows = readTable(*client, "t", options);
    ASSERT_EQ(rows.size(), 2u);
    // The format of a text column is not used; the euro sign has a Windows-1252 byte, infinity not.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Gr\xF6\xDF" "e \x80 ?", "1.234.567", "(1.234,50)", "12,50",
                                                 "(Bin\xE4rdaten, 3 Bytes)", ""}));
    // NULL gives an empty field whatever its column's format, and 0.1 with 0.00 becomes 0,10.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"", "", "0,10", "k.A.", "", ""}));
}

TEST_F(SqliteReaderTest, viewIsReadLikeATable)
{
    // The view reorders, computes and filters, so rows come out as the view defines them, not as t
    // stores them.
    auto client = test::openedClient(write("CREATE TABLE t(a INTEGER, b TEXT);"
                                           "INSERT INTO t VALUES(1,'x'),(2,'y'),(3,'z');"
                                           "CREATE VIEW v AS SELECT b, a * 10 AS z FROM t WHERE a > 1;"));
    const auto rows = readTable(*client, "v");
    EXPECT_EQ(rows, (test::Rows{{"y", "20"}, {"z", "30"}}));
}

TEST_F(SqliteReaderTest, moreThan100ColumnsAreCutTo100)
{
    std::string create = "CREATE TABLE breit(";
    std::string insert = "INSERT INTO breit VALUES(";
    // 120 columns, each holding its own index, so field i must read i after the cut.
    for (int i = 0; i < 120; ++i) {
        create += std::string(i ? "," : "") + "s" + std::to_string(i) + " INTEGER";
        insert += std::string(i ? "," : "") + std::to_string(i);
    }
    auto client = test::openedClient(write(create + ");" + insert + ");"));
    TableReader reader(*client, "breit", {});
    ASSERT_TRUE(reader.start().ok());
    // The first 100 columns, s0 to s99, are kept, and the other 20 are counted as left out.
    EXPECT_EQ(reader.columns().size(), kMaxImportColumns);
    EXPECT_EQ(reader.columnsLeftOut(), 20u);
    EXPECT_EQ(reader.columns().back().name, "s99");
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.next(fields));
    ASSERT_EQ(fields.size(), 100u);
    EXPECT_EQ(fields[99], "99");
    // columnLimitMessage takes the full column count, not the number left out.
    EXPECT_EQ(columnLimitMessage(120), "Die Tabelle hat 120 Spalten; nur die ersten 100 werden als Felder \xFC" "bernommen.");
}

TEST_F(SqliteReaderTest, cancelStopsALongRead)
{
    // A recursive CTE inserts the numbers 1 to 5000, so the read is long enough to cancel partway
    // through.
    auto client = test::openedClient(write("CREATE TABLE t(n INTEGER);"
                                           "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5000)"
                                           " INSERT INTO t SELECT x FROM c;"));
    TableReader reader(*client, "t", {});
    ASSERT_TRUE(reader.start().ok());
    // total is known right after start, before any row is read.
    EXPECT_EQ(reader.total(), 5000u);
    std::vector<std::string> fields;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(reader.next(fields));
    // A cancel between two next calls makes the following next fail at once, and position stays at
    // the ten rows already delivered.
    reader.cancel();
    EXPECT_FALSE(reader.next(fields));
    EXPECT_TRUE(reader.cancelled());
    EXPECT_EQ(reader.status().message(), DatabaseClient::kCancelledMessage);
    EXPECT_EQ(reader.position(), 10u);
    // The database stays open for the next read.
    EXPECT_EQ(readTable(*client, "t").size(), 5000u);
}

TEST_F(SqliteReaderTest, emptyDatabaseHasNoTables)
{
    // Creating and then dropping a table leaves a valid SQLite file that lists no tables.
    auto client = test::openedClient(write("CREATE TABLE t(x); DROP TABLE t;"));
    std::vector<DbTable> tables;
    ASSERT_TRUE(client->tables(tables).ok());
    EXPECT_TRUE(tables.empty());
}

} // namespace
} // namespace kiv::core
