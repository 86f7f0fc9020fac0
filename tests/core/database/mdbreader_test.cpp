// The Access fixtures read through the reader process, as the import reads them.
#include "dbtestsupport.h"

#include "core/database/dbprotocol.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kiv::core {
namespace {

using test::mdbFixture;
using test::readTable;
using test::valueOfRow;

// File names of the shared fixtures; each test checks for the files it opens, so a missing one
// skips the test.
const char *const kIndexCodes = "testIndexCodesV1997.mdb";
const char *const kProject = "test2V2000.mdb";
const char *const kNumeric = "fixedNumericTestV2000.mdb";
const char *const kUnicode = "testUnicodeCompV2003.mdb";

TEST(MdbReader, listsUserTablesOnly)
{
    // Both fixtures are checked before either is opened, so a missing second file skips the test
    // instead of failing it halfway.
    KIV_REQUIRE_MDB_FIXTURE(kIndexCodes);
    KIV_REQUIRE_MDB_FIXTURE(kUnicode);
    auto client = test::openedClient(mdbFixture(kIndexCodes));
    std::vector<DbTable> tables;
    ASSERT_TRUE(client->tables(tables).ok());
    // The file holds 29 user tables. The check below rejects any name that starts with "MSys";
    // `rfind` at position 0 is a prefix test.
    EXPECT_EQ(tables.size(), 29u);
    EXPECT_TRUE(std::any_of(tables.begin(), tables.end(), [](const DbTable &t) { return t.name == "Table14"; }));
    EXPECT_TRUE(std::none_of(tables.begin(), tables.end(), [](const DbTable &t) { return t.name.rfind("MSys", 0) == 0; }));

    // The hidden resource table of this file is a system table, though its name does not say so.
    auto unicode = test::openedClient(mdbFixture(kUnicode));
    ASSERT_TRUE(unicode->tables(tables).ok());
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].name, "Table");
}

TEST(MdbReader, columnsTellNamesTypesAndNumbers)
{
    KIV_REQUIRE_MDB_FIXTURE(kProject);
    auto client = test::openedClient(mdbFixture(kProject));
    DbTableInfo info;
    // `tableInfo` fills the columns in table order, each with a numeric flag, and the row count.
    ASSERT_TRUE(client->tableInfo("MSP_PROJECTS", info).ok());
    ASSERT_EQ(info.columns.size(), 74u);
    EXPECT_EQ(info.rowCount, 1u);
    // Looks a column up by name. A missing column fails the test and yields a default `DbColumn`,
    // so the `.numeric` check after it still reads a value.
    auto column = [&](const std::string &name) {
        const auto it = std::find_if(info.columns.begin(), info.columns.end(),
                                     [&](const DbColumn &c) { return c.name == name; });
        EXPECT_NE(it, info.columns.end()) << name;
        return it == info.columns.end() ? DbColumn{} : *it;
    };
    EXPECT_EQ(info.columns[0].name, "PROJ_ID");
    // Only the integer and floating kinds count as numeric; text, memo, date, boolean and OLE
    // columns do not.
    EXPECT_TRUE(column("PROJ_ID").numeric);                     // long
    EXPECT_TRUE(column("PROJ_OPT_CURRENCY_DIGITS").numeric);    // integer
    EXPECT_TRUE(column("PROJ_OPT_DEF_OVT_RATE").numeric);       // double
    EXPECT_FALSE(column("PROJ_NAME").numeric);                  // text
    EXPECT_FALSE(column("PROJ_PROP_AUTHOR").numeric);           // memo
    EXPECT_FALSE(column("PROJ_INFO_CURRENT_DATE").numeric);     // date
    EXPECT_FALSE(column("PROJ_OPT_CALC_ACT_COSTS").numeric);    // boolean
    EXPECT_FALSE(column("RESERVED_BINARY_DATA").numeric);       // OLE
}

// One stored value to read: its table, the name in the row's first column, a number format for the
// data column, and the expected field text.
struct ColumnCase {
    const char *name;
    const char *table;
    const char *row;
    const char *format;
    const char *expected;
};

// Printing only the case name keeps gtest's output readable.
void PrintTo(const ColumnCase &c, std::ostream *os)
{
    *os << c.name;
}

class MdbValueTest : public testing::TestWithParam<ColumnCase> {};

// Each kind of stored value, with and without a number format, from the Jet 3 file whose
// tables hold one "name, data" pair per row.
TEST_P(MdbValueTest, fieldTextOfStoredValue)
{
    KIV_REQUIRE_MDB_FIXTURE(kIndexCodes);
    const ColumnCase &c = GetParam();
    auto client = test::openedClient(mdbFixture(kIndexCodes));
    TableReader::Options options;
    // `formats` holds one format per column in order: the name column gets none, and the data
    // column gets the case's format.
    options.formats = {"", c.format};
    EXPECT_EQ(valueOfRow(readTable(*client, c.table, options), c.row), c.expected);
}

// Field texts use a comma as decimal mark and a dot between thousands. "0.00;(0.00)" has a second
// section for negatives, which shows 32400 below zero as "(32400,00)". Dates and nulls ignore any
// format, a boolean reads "Ja" or "Nein", and a single gives the same text as the double in the
// same row.
const ColumnCase kColumnCases[] = {
    {"long", "Table2", "row2", "", "309840983"},
    {"long_negative", "Table2", "row6", "", "-349809345"},
    {"long_formatted", "Table2", "row2", "#,##0", "309.840.983"},
    {"integer", "Table3", "row10", "", "31045"},
    {"integer_negative_formatted", "Table3", "row9", "0.00;(0.00)", "(32400,00)"},
    {"byte", "Table9", "row3", "", "255"},
    {"double", "Table4", "row14", "", "-94,43"},
    {"double_formatted", "Table4", "row16", "#,##0.00", "-8.540.982.423,45"},
    {"single_keeps_its_seven_digits", "Table5", "row14", "", "-94,43"},
    {"currency", "Table8", "row11", "", "804983,35"},
    {"currency_formatted", "Table8", "row11", "#,##0.00", "804.983,35"},
    {"currency_negative_exact", "Table8", "row16", "", "-8540982423,45"},
    {"date", "Table6", "row22", "", "11.11.1999"},
    {"date_with_time", "Table6", "row20", "", "3.3.2007 15:13:00"},
    {"date_negative", "Table6", "row19", "", "29.12.1899 02:24:00"},
    {"date_ignores_number_format", "Table6", "row22", "0.00", "11.11.1999"},
    {"boolean_yes", "Table10", "row1", "", "Ja"},
    {"boolean_no", "Table10", "row0", "", "Nein"},
    {"null_long", "Table2", "row5", "", ""},
    {"null_with_format_stays_empty", "Table2", "row5", "0.00", ""},
    {"null_date", "Table6", "row12", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, MdbValueTest, testing::ValuesIn(kColumnCases),
                         [](const testing::TestParamInfo<ColumnCase> &info) { return std::string(info.param.name); });

TEST(MdbReader, textMemoAndNullFromJet4)
{
    KIV_REQUIRE_MDB_FIXTURE(kProject);
    auto client = test::openedClient(mdbFixture(kProject));
    // Empty options set no formats, so every field keeps its plain text.
    TableReader reader(*client, "MSP_PROJECTS", {});
    ASSERT_TRUE(reader.start().ok());
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.next(fields));
    // Finds a field of the current row by column name; `reader.columns()` is in the same order as
    // `fields`.
    auto field = [&](const char *name) {
        for (std::size_t i = 0; i < reader.columns().size(); ++i)
            if (reader.columns()[i].name == name)
                return fields[i];
        ADD_FAILURE() << name;
        return std::string();
    };
    EXPECT_EQ(field("PROJ_NAME"), "Project1");
    EXPECT_EQ(field("PROJ_OPT_CURRENCY_SYMBOL"), "\xA3"); // the pound sign in Windows-1252
    EXPECT_EQ(field("PROJ_DATA_SOURCE"), "Z:\\temp\\Project1.mpd");
    const std::string memo = field("PROJ_PROP_AUTHOR");
    // The memo arrives whole; its length and start are checked.
    EXPECT_EQ(memo.size(), 348u);
    EXPECT_EQ(memo.rfind("Jon Iles", 0), 0u);
    EXPECT_EQ(field("PROJ_INFO_CURRENT_DATE"), "3.2.2006 08:00:00");
    EXPECT_EQ(field("PROJ_MACHINE_ID"), "");  // NULL text
    EXPECT_EQ(field("PROJ_TYPE"), "");        // NULL long
    // The table has one row. After it, `next` returns false, the status stays ok, and `position`
    // counts the one row read.
    EXPECT_FALSE(reader.next(fields));
    EXPECT_TRUE(reader.status().ok());
    EXPECT_EQ(reader.position(), 1u);
}

// Memo values beyond the bind size are read from their pages and decoded here; the reader can
// be told to take that path for every memo, which must give the same texts.
TEST(MdbReader, memoReadFromItsPagesEqualsTheLibrarysText)
{
    KIV_REQUIRE_MDB_FIXTURE(kProject);
    KIV_REQUIRE_MDB_FIXTURE(kNumeric);
    // Each fixture is read twice, once the usual way and once with memos taken from their pages,
    // and the two row lists must match.
    for (const auto &[file, table] : {std::pair{kProject, "MSP_PROJECTS"}, std::pair{kNumeric, "test"}}) {
        auto bound = test::openedClient(mdbFixture(file));
        const auto expected = readTable(*bound, table);
        ::setenv("KIV_DBREADER_MEMO_FROM_PAGES", "1", 1);
        auto fromPages = test::openedClient(mdbFixture(file));
        ::unsetenv("KIV_DBREADER_MEMO_FROM_PAGES");
        EXPECT_EQ(readTable(*fromPages, table), expected) << file;
    }
}

TEST(MdbReader, nullAndEmptyTextAreToldApart)
{
    KIV_REQUIRE_MDB_FIXTURE(kProject);
    auto client = test::openedClient(mdbFixture(kProject));
    DbTableInfo info;
    ASSERT_TRUE(client->tableInfo("MSP_PROJECTS", info).ok());
    // The raw cursor path gives `DbValue`s with a kind, so a NULL stays apart from empty text. In
    // `TableReader`'s field texts both read as "".
    ASSERT_TRUE(client->openCursor("MSP_PROJECTS", 100).ok());
    std::vector<DbRow> rows;
    bool atEnd = false;
    // Asking for up to 10 rows gets the single row and sets `atEnd` in the same call.
    ASSERT_TRUE(client->fetch(10, rows, atEnd).ok());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(atEnd);
    std::size_t nulls = 0;
    for (std::size_t i = 0; i < info.columns.size(); ++i) {
        const DbValue &v = rows[0][i];
        if (v.kind == DbValueKind::Null)
            ++nulls;
        if (info.columns[i].name == "PROJ_PROP_AUTHOR") {
            EXPECT_EQ(v.kind, DbValueKind::Text);
        }
        if (info.columns[i].name == "RESERVED_BINARY_DATA") {
            // The OLE value spans several pages and arrives whole.
            EXPECT_EQ(v.kind, DbValueKind::Binary);
            EXPECT_EQ(v.text.size(), 22970u);
        }
        if (info.columns[i].name == "PROJ_OPT_CURRENCY_DIGITS") {
            EXPECT_EQ(v.kind, DbValueKind::Integer);
            EXPECT_EQ(v.integer, 2);
        }
    }
    // Of the 74 columns, 14 hold NULL in this row.
    EXPECT_EQ(nulls, 14u);
}

TEST(MdbReader, decimalColumnsUseTheirScale)
{
    KIV_REQUIRE_MDB_FIXTURE(kNumeric);
    auto client = test::openedClient(mdbFixture(kNumeric));
    TableReader::Options options;
    // Six formats for seven columns, so the last column takes none and reads "1". "0.00" shows 1
    // as "1,00", and the negative section of "0.00;(0.00)" gives "(1,00)".
    options.formats = {"", "0.00", "", "", "", "0.00;(0.00)"};
    const auto rows = readTable(*client, "test", options);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"some data", "1,00", "0", "0", "4", "(1,00)", "1"}));
}

TEST(MdbReader, jet3TextBecomesWindows1252)
{
    KIV_REQUIRE_MDB_FIXTURE(kIndexCodes);
    auto client = test::openedClient(mdbFixture(kIndexCodes));
    const auto rows = readTable(*client, "Table14");
    // One row per byte value, 256 in all; the second field is "a", that byte, then "a".
    ASSERT_EQ(rows.size(), 256u);
    // Rows hold "a" + byte + "a"; bytes with a character come back as that byte.
    std::size_t checked = 0;
    for (const auto &r : rows)
        for (const unsigned char b : {0xE4, 0xDF, 0x80, 0xA3, 0x41})
            if (r[1] == std::string("a") + static_cast<char>(b) + "a")
                ++checked;
    // Five bytes are checked, so a count of 5 means each came back unchanged in its row.
    EXPECT_EQ(checked, 5u);
}

TEST(MdbReader, jet4TextOutsideWindows1252BecomesQuestionMarks)
{
    KIV_REQUIRE_MDB_FIXTURE(kUnicode);
    auto client = test::openedClient(mdbFixture(kUnicode));
    const auto rows = readTable(*client, "Table");
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "\xE4\xE4kk\xF6si\xE4"}));
    // Each of the three characters here has no Windows-1252 byte and turns into a question mark.
    EXPECT_EQ(rows[2][1], "???");
    EXPECT_EQ(rows[6][1], "\xFCmlaut");
}

TEST(MdbReader, previewReadsAtMost31RowsAndTheImportAll)
{
    KIV_REQUIRE_MDB_FIXTURE(kIndexCodes);
    auto client = test::openedClient(mdbFixture(kIndexCodes));
    TableReader::Options preview;
    // `rowLimit` bounds both `total()` and the rows `next` delivers; `position` counts the rows
    // read so far.
    preview.rowLimit = 31;
    TableReader reader(*client, "Table1", preview);
    ASSERT_TRUE(reader.start().ok());
    EXPECT_EQ(reader.total(), 31u);
    std::vector<std::string> fields;
    std::uint64_t n = 0;
    while (reader.next(fields))
        EXPECT_EQ(reader.position(), ++n);
    EXPECT_EQ(n, 31u);
    EXPECT_TRUE(reader.status().ok());

    // The same process then reads the whole table from its first row.
    TableReader all(*client, "Table1", {});
    ASSERT_TRUE(all.start().ok());
    EXPECT_EQ(all.total(), 275u);
    std::vector<std::string> first;
    ASSERT_TRUE(all.next(first));
    n = 1;
    while (all.next(fields))
        ++n;
    EXPECT_EQ(n, 275u);
    EXPECT_EQ(all.position(), 275u);
    // Reading the preview again starts from the first row, so the client is not left at the end of
    // the earlier read.
    const auto again = readTable(*client, "Table1", preview);
    ASSERT_EQ(again.size(), 31u);
    EXPECT_EQ(again[0], first);
}

TEST(MdbReader, unknownTableIsAnError)
{
    KIV_REQUIRE_MDB_FIXTURE(kIndexCodes);
    auto client = test::openedClient(mdbFixture(kIndexCodes));
    TableReader reader(*client, "Kunden", {});
    const Status s = reader.start();
    EXPECT_FALSE(s.ok());
    // The message puts the table's name inside the general read error.
    EXPECT_EQ(s.message(), "Die Datenbank kann nicht gelesen werden: Die Tabelle \x84Kunden\x93 kann nicht gelesen werden.");
    std::vector<std::string> fields;
    // After a failed `start`, `next` delivers no rows.
    EXPECT_FALSE(reader.next(fields));
    // The process stays usable.
    std::vector<DbTable> tables;
    EXPECT_TRUE(client->tables(tables).ok());
}

} // namespace
} // namespace kiv::core
