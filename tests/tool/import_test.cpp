/*
 * Runs the tool's import and import-preview commands on text sources written into a temporary
 * folder. The results are checked two ways: through the JSON that import-preview prints, and
 * through books read back directly with kiv::core::Book. import prints the number of entries
 * written. Settings can be saved to and loaded from an ini file, and faulty arguments end with
 * status 2 and a message.
 */
#include "toolrun.h"

#include "core/engine/book.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

namespace {

using kiv::test::readFile;
using kiv::test::runKivTool;
using kiv::test::TempDir;
using kiv::test::writeFile;
using kiv::test::writeTestBook;
using Json = nlohmann::json;

// Opens the book with the core library instead of the tool. A failed load marks the test failed,
// but the book is still returned so that later checks report as well.
std::unique_ptr<kiv::core::Book> readBook(const std::string &path)
{
    auto book = std::make_unique<kiv::core::Book>(path);
    EXPECT_TRUE(book->load().ok());
    return book;
}

TEST(KivToolImportPreview, printsSampleProposalRecordsAndRows)
{
    TempDir dir;
    // The source uses CRLF line ends and semicolons, and its first line is a header.
    writeFile(dir.file("a.csv"), "Name;Ort\r\nM\xFCller;Berlin\r\nGr\xFCn;Bonn\r\nWeber;Berlin\r\n");
    const auto run = runKivTool(dir, {"import-preview", dir.file("a.csv"), "--ignore-first", "--where", "2=Berlin"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json j = Json::parse(run.out);
    // sample holds every source line, header included, which makes four.
    EXPECT_EQ(j["sample"].size(), 4u);
    EXPECT_EQ(j["sample"][1], "M\u00fcller;Berlin");
    EXPECT_EQ(j["proposal"]["fields"], "separator");
    EXPECT_EQ(j["proposal"]["separator"], ";");
    // records drops the header because of --ignore-first, which leaves three.
    EXPECT_EQ(j["records"], Json({"M\u00fcller;Berlin", "Gr\u00fcn;Bonn", "Weber;Berlin"}));
    ASSERT_EQ(j["rows"].size(), 2u);
    // rows keeps only records whose field 2 is Berlin. Each row has five fields, and the missing
    // ones are empty.
    EXPECT_EQ(j["rows"][1], Json({"Weber", "Berlin", "", "", ""}));
}

TEST(KivToolImportPreview, proposalOfAnUmlautSplitsAtThatByte)
{
    TempDir dir;
    // In each line the first non-ASCII byte comes before the semicolon.
    writeFile(dir.file("u.txt"), "M\xFCller;Hans\nGr\xFCn;Eva\n");
    const auto run = runKivTool(dir, {"import-preview", dir.file("u.txt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json j = Json::parse(run.out);
    EXPECT_EQ(j["proposal"]["separator"], "$FC");
    EXPECT_EQ(j["rows"][0], Json({"M", "ller;Hans", "", "", ""})) << "the proposal is the byte, not the text";
}

TEST(KivToolImportPreview, quotedLineBreaksKeepTheSeparatorAndTheRecords)
{
    TempDir dir;
    // The second field holds a quoted CRLF blank line, so a split at every line end would give
    // more than two records.
    writeFile(dir.file("q.csv"), "\"Eins\",\"Erster Absatz\r\n\r\nZweiter Absatz\"\r\n\"Zwei\",\"Kurz\"\r\n");
    auto run = runKivTool(dir, {"import-preview", dir.file("q.csv")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json j = Json::parse(run.out);
    // The proposal chooses a comma separator and turns quotes on.
    EXPECT_EQ(j["proposal"], Json({{"fields", "separator"}, {"separator", ","}, {"quotes", true}}));
    ASSERT_EQ(j["rows"].size(), 2u) << run.out;
    EXPECT_EQ(j["rows"][0], Json({"Eins", "Erster Absatz\r\n\r\nZweiter Absatz", "", "", ""}));

    // A separator given by hand leaves the quotes to the user, as before.
    run = runKivTool(dir, {"import-preview", dir.file("q.csv"), "--separator", ","});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    j = Json::parse(run.out);
    // With quotes off, the quoted line breaks end records. That gives three rows, and the quote
    // characters stay in the fields.
    EXPECT_EQ(j["rows"].size(), 3u);
    EXPECT_EQ(j["rows"][0][0], "\"Eins\"");
}

TEST(KivToolImport, quotedCsvIsImportedByTheProposal)
{
    TempDir dir;
    // The source uses LF-only line ends, a header line and a quoted blank line inside the second
    // field.
    writeFile(dir.file("q.csv"), "Titel;Text\n\"Eins\";\"Erster Absatz.\n\nZweiter Absatz.\"\n\"Zwei\";\"Kurz\"\n");
    // No separator is given, so the proposal decides how the lines are split.
    const auto run =
        runKivTool(dir, {"import", dir.file("q.csv"), "--new", dir.file("q.kiv"), "--ignore-first", "--text", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "2\n");
    const auto book = readBook(dir.file("q.kiv"));
    ASSERT_EQ(book->entryCount(), 2);
    EXPECT_EQ(book->entryAt(0)->title, "Eins   ");
    // The LFs inside the quotes are stored as CRLF, and the text ends in <BR>.
    EXPECT_EQ(book->entryAt(0)->text, "Erster Absatz.\r\n\r\nZweiter Absatz.<BR>");
}

TEST(KivToolImport, newAddAndReplace)
{
    TempDir dir;
    // The second record has an empty field 2.
    writeFile(dir.file("a.csv"), "Meier;0815;Berlin\nSchulz;;Bonn\n");
    // Field 2 becomes the text with the prefix "Tel.: ", and fields 3 to 5 are discarded, so the
    // title is field 1 alone.
    auto run = runKivTool(dir, {"import", dir.file("a.csv"), "--new", dir.file("neu.kiv"), "--text", "2", "--prefix",
                                "2=Tel.: ", "--discard", "3", "--discard", "4", "--discard", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "2\n");
    auto book = readBook(dir.file("neu.kiv"));
    // A book made with --new gets this fixed name and category.
    EXPECT_EQ(book->name, "importiertes Buch");
    EXPECT_EQ(book->category, "Import");
    ASSERT_EQ(book->entryCount(), 2);
    EXPECT_EQ(book->entryAt(0)->title, "Meier");
    EXPECT_EQ(book->entryAt(0)->text, "Tel.: 0815<BR>");
    // An empty field 2 gives an empty text, with neither the prefix nor <BR>.
    EXPECT_EQ(book->entryAt(1)->text, "");

    writeTestBook(dir.file("b.kiv"), "Kunden", "Adressen", {{"Alt", "x"}});
    // --add keeps the one old entry and appends both records. --fixed cuts each line into five
    // widths, here the first three bytes only, so Schulz becomes "Sch".
    run = runKivTool(dir, {"import", dir.file("a.csv"), "--add", dir.file("b.kiv"), "--fixed", "3,0,0,0,0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    book = readBook(dir.file("b.kiv"));
    ASSERT_EQ(book->entryCount(), 3);
    EXPECT_EQ(book->entryAt(2)->title, "Sch    ");
    // Adding to a book leaves its existing name in place.
    EXPECT_EQ(book->name, "Kunden");

    // --replace drops the old entries, and --where 3=Bonn keeps one of the two records.
    run = runKivTool(dir, {"import", dir.file("a.csv"), "--replace", dir.file("b.kiv"), "--where", "3=Bonn"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1\n");
    book = readBook(dir.file("b.kiv"));
    ASSERT_EQ(book->entryCount(), 1) << "deleted entries are not written";
    EXPECT_EQ(book->entryAt(0)->title, "Schulz  Bonn  ");
}

TEST(KivToolImport, blankLinesInsideQuotesStayInTheText)
{
    TempDir dir;
    // Record 1 has two blank lines inside its quotes and is followed by an unquoted blank line.
    // Record 2 uses CRLF.
    writeFile(dir.file("q.csv"), "Herz;\"Zeile 1\n\n\nZeile 2\"\n\nLunge;\"eins\r\n\r\nzwei\"\r\n");
    const auto run = runKivTool(dir, {"import", dir.file("q.csv"), "--new", dir.file("q.kiv"), "--separator", ";", "--quotes",
                                      "--text", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "2\n") << "the blank line between the records is still no record";
    const auto book = readBook(dir.file("q.kiv"));
    ASSERT_EQ(book->entryCount(), 2);
    // The three LFs inside the quotes become three CRLFs.
    EXPECT_EQ(book->entryAt(0)->text, "Zeile 1\r\n\r\n\r\nZeile 2<BR>");
    EXPECT_EQ(book->entryAt(1)->text, "eins\r\n\r\nzwei<BR>");
}

TEST(KivToolImport, savedSettingIsAppliedAndLaterOptionsOverrideIt)
{
    TempDir dir;
    writeFile(dir.file("k.txt"), "#Herz\nMuskel\n#Lunge\nAtmung\n");
    // Lines starting with # begin a record, and the setting is saved under the name Organe.
    auto run = runKivTool(dir, {"import-preview", dir.file("k.txt"), "--keyword", "#", "--separator", "$0A", "--text",
                                "2", "--ini", dir.file("kiv.ini"), "--save", "Organe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The keyword option is stored in the ini as RowsKeyword.
    EXPECT_NE(readFile(dir.file("kiv.ini")).find("RowsKeyword=#"), std::string::npos);
    // The setting is loaded as "organe" in lower case, so the name is matched ignoring case.
    // --discard 3 comes after --load and is applied on top of the saved setting.
    run = runKivTool(dir, {"import", dir.file("k.txt"), "--new", dir.file("o.kiv"), "--ini", dir.file("kiv.ini"),
                           "--load", "organe", "--discard", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto book = readBook(dir.file("o.kiv"));
    ASSERT_EQ(book->entryCount(), 2);
    // The keyword character does not appear in the title.
    EXPECT_EQ(book->entryAt(1)->title, "Lunge  ");
    EXPECT_EQ(book->entryAt(1)->text, "Atmung<BR>");

    // A setting name the ini does not contain is an error with status 2.
    run = runKivTool(dir, {"import", dir.file("k.txt"), "--new", dir.file("p.kiv"), "--ini", dir.file("kiv.ini"),
                           "--load", "fehlt"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no setting named"), std::string::npos) << run.err;
}

TEST(KivToolImport, unwritableIniIsReportedAndTheImportRuns)
{
    TempDir dir;
    writeFile(dir.file("a.csv"), "a;b\n");
    // A folder at the ini path makes saving the setting fail.
    ASSERT_EQ(::mkdir(dir.file("kiv.ini").c_str(), 0700), 0);
    const auto run = runKivTool(dir, {"import", dir.file("a.csv"), "--new", dir.file("n.kiv"), "--ini",
                                      dir.file("kiv.ini"), "--save", "X"});
    // A failed save is only a warning: the exit status is 0, one entry is imported, and the
    // message appears on stderr.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "1\n");
    EXPECT_NE(run.err.find("kann nicht geschrieben werden"), std::string::npos) << run.err;
}

TEST(KivToolImport, badArgumentsAreErrors)
{
    TempDir dir;
    writeFile(dir.file("a.csv"), "a;b\n");
    // The cases are: no target book, a missing source, text field 6 beyond the five fields, three
    // fixed widths where five were accepted above, --add of a book that does not exist, and an
    // unknown option.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"import", dir.file("a.csv")},
          {"import", dir.file("fehlt.csv"), "--new", dir.file("n.kiv")},
          {"import", dir.file("a.csv"), "--new", dir.file("n.kiv"), "--text", "6"},
          {"import", dir.file("a.csv"), "--new", dir.file("n.kiv"), "--fixed", "1,2,3"},
          {"import", dir.file("a.csv"), "--new", dir.file("n.kiv"), "--add", dir.file("m.kiv")},
          {"import-preview", dir.file("a.csv"), "--bogus"}}) {
        const auto run = runKivTool(dir, args);
        // args.back() names the failing case in the report.
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_FALSE(run.err.empty());
    }
}

} // namespace
