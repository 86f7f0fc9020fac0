// Table rows through an import run, from the real Access fixtures and from SQLite files written here.
#include "dbtestsupport.h"

#include "core/database/tablerecordsource.h"
#include "core/engine/book.h"
#include "core/import/importjob.h"
#include "support/tempdir.h"

namespace kiv::core {
namespace {

// Result of one import: the title and text of each entry of the new book, the run's read status,
// and where the source stopped.
struct Imported {
    std::vector<std::pair<std::string, std::string>> entries; // title, text
    Status readStatus;
    std::uint64_t lastPosition = 0;
};

// Runs a whole import of one table into a new book. The reader is started and wrapped as a record
// source for an ImportJob capped at kMaxEntriesPerBook entries, then the job runs to its end and
// is committed. Reader, source and job live only inside this call, so the results are copied out
// before it returns.
Imported importTable(DatabaseClient &client, const std::string &table, ImportMapping mapping,
                     TableReader::Options options = {})
{
    TableReader reader(client, table, std::move(options));
    (void)reader.start(); // a failed start shows in the run's read status
    TableRecordSource source(reader);
    ImportJob job(source, std::move(mapping), kMaxEntriesPerBook);
    job.runToEnd();
    Book book;
    job.commit(book, ImportMode::NewBook);
    Imported out;
    for (const auto &e : book.entries())
        out.entries.emplace_back(e->title, e->text);
    out.readStatus = job.readStatus();
    // Taken after the run, so it shows how far reading got, which is the row count for a full
    // read.
    out.lastPosition = source.position();
    return out;
}

TEST(TableRecordSource, everyRowOfAnAccessTableBecomesAnEntry)
{
    KIV_REQUIRE_MDB_FIXTURE("testIndexCodesV1997.mdb");
    auto client = test::openedClient(test::mdbFixture("testIndexCodesV1997.mdb"));
    const auto direct = test::readTable(*client, "Table1");
    // The mapping is sized from the width of the first row read directly, so both paths see the
    // same columns, and entry 0's title must equal that row's first field.
    const Imported imported = importTable(*client, "Table1", tableMapping(direct.at(0).size()));
    EXPECT_TRUE(imported.readStatus.ok()) << imported.readStatus.message();
    ASSERT_EQ(imported.entries.size(), 275u);
    EXPECT_EQ(imported.lastPosition, 275u);
    EXPECT_EQ(imported.entries[0].first, direct[0][0]);
}

TEST(TableRecordSource, formatsConditionsAndDefaultTargetsOnSqlite)
{
    test::TempDir dir;
    const std::string path = dir.file("preise.sqlite");
    test::writeSqlite(path, "CREATE TABLE Preise(Name TEXT, Hinweis TEXT, Betrag REAL, Gruppe TEXT);"
                            "INSERT INTO Preise VALUES('Tisch', 'Eiche', 1234.5, 'A');"
                            "INSERT INTO Preise VALUES('Stuhl', NULL, -3, 'B');"
                            "INSERT INTO Preise VALUES('Lampe', 'hell', 0.005, 'A');");
    auto client = test::openedClient(path);

    // The defaults: first column the title, second the text, the rest left out.
    const Imported plain = importTable(*client, "Preise", tableMapping(4));
    ASSERT_EQ(plain.entries.size(), 3u);
    EXPECT_EQ(plain.entries[0].first, "Tisch");
    // The text field ends in <BR> after import, while the NULL in row two gives an empty text
    // without one.
    EXPECT_EQ(plain.entries[0].second, "Eiche<BR>");
    EXPECT_EQ(plain.entries[1].second, ""); // NULL is an empty field

    // The number format applies before the conditions compare, and may put the number in the title.
    ImportMapping mapping = tableMapping(4);
    mapping.fields[2].target = ImportTarget::Title;
    mapping.fields[3].condition = "A";
    mapping.conditionsOn = true;
    TableReader::Options options;
    // Formats match columns by position, so only Betrag gets one, and 0.005 rounds half away from
    // zero to 0,01.
    options.formats = {"", "", "#,##0.00;(#,##0.00)"};
    const Imported formatted = importTable(*client, "Preise", mapping, options);
    ASSERT_EQ(formatted.entries.size(), 2u);
    EXPECT_EQ(formatted.entries[0].first, "Tisch 1.234,50");
    EXPECT_EQ(formatted.entries[1].first, "Lampe 0,01");
}

TEST(TableRecordSource, aTableThatCannotBeReadEndsTheRunWithItsMessage)
{
    test::TempDir dir;
    const std::string path = dir.file("leer.sqlite");
    test::writeSqlite(path, "CREATE TABLE t(x);");
    auto client = test::openedClient(path);
    // Kunden does not exist in this file, so start fails. That failure is not checked in
    // importTable but appears as the job's read status, with no entries.
    const Imported imported = importTable(*client, "Kunden", tableMapping(1));
    EXPECT_TRUE(imported.entries.empty());
    ASSERT_FALSE(imported.readStatus.ok());
    EXPECT_NE(imported.readStatus.message().find("Die Datenbank kann nicht gelesen werden"), std::string::npos);
}

} // namespace
} // namespace kiv::core
