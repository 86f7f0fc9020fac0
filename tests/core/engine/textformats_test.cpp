/*
 * Tests the text formats of a Book: plain text export, CSV export and reading forum thread text
 * into ForumEntry entries. The export tests check the exact bytes written and that deleted entries
 * are skipped. They also check how a finished export replaces its target: permissions are kept,
 * symlinks are followed, no temporary file is left, and failures name the file and the book. The
 * forum tests feed byte inputs from a table and compare the resulting messages. Further forum
 * tests cover appending to a book, unreadable files and the per-book entry limit. Every test works
 * in its own TempDir.
 */
#include "booktestutil.h"
#include "support/tempdir.h"

#include "core/engine/textformats.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace kiv::core;
using kiv::test::addEntry;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// Returns the names in a folder, sorted because directory_iterator gives no set order. Tests
// compare the result against an exact list to prove that no temporary file was left behind.
std::vector<std::string> folderListing(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Plain text export

TEST(ExportText, oneLinePerLiveEntryWrittenAsItIs)
{
    TempDir dir;
    Book book;
    addEntry(book, "A", "x");
    addEntry(book, "B");
    addEntry(book, "weg", "geloescht").deleted = true;
    // The title contains the separator and the text contains markup, CR LF, a lone LF and a high
    // byte. Plain text export writes all of them unchanged, with no quoting.
    addEntry(book, "T;1", "<B>a</B>\r\nb\n\xE4");
    book.modified = false;
    ASSERT_TRUE(exportText(book, dir.file("out.txt"), ";"));
    // Each live entry becomes title, separator, text and CR LF. B has no text but still gets its
    // separator, and the deleted entry does not appear.
    EXPECT_EQ(readFile(dir.file("out.txt")), "A;x\r\nB;\r\nT;1;<B>a</B>\r\nb\n\xE4\r\n");

    ASSERT_TRUE(exportText(book, dir.file("tab.txt"), "\t"));
    // Only the first 9 bytes are compared: "A\tx\r\n" is 5 bytes and "B\t\r\n" is 4.
    EXPECT_EQ(readFile(dir.file("tab.txt")).substr(0, 9), "A\tx\r\nB\t\r\n");
    EXPECT_FALSE(book.modified) << "exporting does not change the book";
}

// ---- CSV export

struct CsvCase {
    const char *name;
    std::string title;
    std::string text;
    std::string separator;
    std::string line;
};

class ExportCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(ExportCsv, quotesOnlyFieldsThatNeedIt)
{
    const CsvCase &c = GetParam();
    TempDir dir;
    Book book;
    addEntry(book, c.title, c.text);
    ASSERT_TRUE(exportCsv(book, dir.file("out.csv"), c.separator));
    EXPECT_EQ(readFile(dir.file("out.csv")), c.line);
}

// The cases show the quoting rule. A field is quoted only when it contains the separator, a quote,
// CR or LF, and quotes inside it are doubled. A comma is plain text when the separator is ";", a
// separator may be several bytes long, and spaces or high bytes alone never cause quoting.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportCsv,
    ::testing::Values(CsvCase{"plainFields", "A", "<B>x</B>", ";", "A;<B>x</B>\r\n"},
                      CsvCase{"separatorInText", "A", "x;y", ";", "A;\"x;y\"\r\n"},
                      CsvCase{"separatorInTitle", "T;1", "x", ";", "\"T;1\";x\r\n"},
                      CsvCase{"quotesDoubled", "Zitat \"a\"", "x", ";", "\"Zitat \"\"a\"\"\";x\r\n"},
                      CsvCase{"lineBreakInText", "A", "a\r\nb", ";", "A;\"a\r\nb\"\r\n"},
                      CsvCase{"loneCr", "A", "a\rb", ";", "A;\"a\rb\"\r\n"},
                      CsvCase{"loneLf", "A", "a\nb", ";", "A;\"a\nb\"\r\n"},
                      CsvCase{"umlautsAsTheyAre", "\xC4pfel", "gr\xFCn und s\xFC\xDF", ";",
                              "\xC4pfel;gr\xFCn und s\xFC\xDF\r\n"},
                      CsvCase{"commaIsNoSeparatorHere", "a,b", "c", ";", "a,b;c\r\n"},
                      CsvCase{"tabSeparator", "a\tb", "c d", "\t", "\"a\tb\"\tc d\r\n"},
                      CsvCase{"longSeparator", "a||b", "c|d", "||", "\"a||b\"||c|d\r\n"},
                      CsvCase{"emptyFields", "", "", ";", ";\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ExportCsvBook, oneRowPerLiveEntry)
{
    TempDir dir;
    Book book;
    addEntry(book, "A", "x");
    addEntry(book, "weg", "geloescht").deleted = true;
    addEntry(book, "B", "y");
    ASSERT_TRUE(exportCsv(book, dir.file("out.csv"), ";"));
    // The deleted entry is skipped in CSV as well.
    EXPECT_EQ(readFile(dir.file("out.csv")), "A;x\r\nB;y\r\n");
}

TEST(ExportText, emptyBookGivesAnEmptyFile)
{
    TempDir dir;
    Book book;
    ASSERT_TRUE(exportText(book, dir.file("leer.txt"), ";"));
    // An empty book still creates the file.
    EXPECT_TRUE(std::filesystem::exists(dir.file("leer.txt")));
    EXPECT_EQ(readFile(dir.file("leer.txt")), "");
}

TEST(ExportText, replacesAnOlderFileAndKeepsItsPermissions)
{
    TempDir dir;
    const std::string target = dir.file("out.txt");
    // The old content is longer than the new, so bytes left over from an in-place overwrite
    // without truncation would show up.
    writeFile(target, "alter Inhalt, viel laenger als der neue\r\n");
    ::chmod(target.c_str(), 0640);
    Book book;
    addEntry(book, "Neu", "n");
    ASSERT_TRUE(exportText(book, target, "|"));
    EXPECT_EQ(readFile(target), "Neu|n\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The replacing file keeps the old 0640 mode bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"out.txt"}) << "no temporary file left";
}

TEST(ExportText, writeProtectedFileIsNotReplaced)
{
    // Root ignores file permissions, so a read-only file would not make the export fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write anything";
    TempDir dir;
    const std::string target = dir.file("fest.txt");
    writeFile(target, "bleibt");
    ::chmod(target.c_str(), 0444);
    Book book;
    addEntry(book, "A", "x");
    // The export fails on a read-only target, and both the old content and the folder listing stay
    // exactly as they were.
    EXPECT_FALSE(exportText(book, target, ";"));
    EXPECT_EQ(readFile(target), "bleibt");
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"fest.txt"});
}

TEST(ExportText, linkedTargetIsWrittenThroughTheLink)
{
    TempDir dir;
    writeFile(dir.file("real.txt"), "alt");
    std::filesystem::create_symlink(dir.file("real.txt"), dir.file("link.txt"));
    Book book;
    addEntry(book, "A", "x");
    ASSERT_TRUE(exportText(book, dir.file("link.txt"), ";"));
    // The link is still a link after the export, and its target gets the new content, so the write
    // goes through the link instead of replacing it.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(readFile(dir.file("real.txt")), "A;x\r\n");
}

TEST(ExportText, failureNamesTheFileAndLeavesNothingBehind)
{
    TempDir dir;
    Book book;
    book.name = "Lexikon";
    addEntry(book, "A", "x");

    // The parent folder of this path does not exist.
    const std::string missingFolder = dir.file("fehlt/out.txt");
    Status st = exportText(book, missingFolder, ";");
    EXPECT_FALSE(st);
    // The failure message must contain both the target path and the book's name.
    EXPECT_NE(st.message().find(missingFolder), std::string::npos) << st.message();
    EXPECT_NE(st.message().find("Lexikon"), std::string::npos) << st.message();

    // A folder in the way: writing works, the final rename fails.
    std::filesystem::create_directory(dir.file("ordner"));
    writeFile(dir.file("ordner/inhalt.txt"), "bleibt");
    st = exportText(book, dir.file("ordner"), ";");
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("ordner"), std::string::npos) << st.message();
    EXPECT_EQ(readFile(dir.file("ordner/inhalt.txt")), "bleibt");
    // After the failed rename the listing holds only the folder.
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"ordner"}) << "the temporary file is removed";

    // An empty path also fails.
    EXPECT_FALSE(exportText(book, "", ";"));
}

// ---- Forum thread text

struct Message {
    std::string title;
    std::string text;
    std::string author;
    std::int32_t messageId = 0;
    std::int32_t parent = 0;
    bool operator==(const Message &) const = default;
};

// Prints a Message field by field so a failed comparison shows readable values.
void PrintTo(const Message &m, std::ostream *os)
{
    *os << "{\"" << m.title << "\", \"" << m.text << "\", \"" << m.author << "\", " << m.messageId << ", "
        << m.parent << "}";
}

// Converts every entry of the book. An entry that is not a ForumEntry is reported as a failure and
// skipped, and no entry may be a heading.
std::vector<Message> messagesOf(const Book &book)
{
    std::vector<Message> out;
    for (const auto &e : book.entries()) {
        const auto *f = dynamic_cast<const ForumEntry *>(e.get());
        if (!f) {
            ADD_FAILURE() << "entry \"" << e->title << "\" is no ForumEntry";
            continue;
        }
        EXPECT_FALSE(f->isHeading);
        out.push_back({f->title, f->text, f->author, f->messageId, f->parent});
    }
    return out;
}

// bytes is written as the whole file, and messages lists the expected entries in order.
struct ForumCase {
    const char *name;
    std::string bytes;
    std::vector<Message> messages;
};

class ForumText : public testing::TestWithParam<ForumCase> {};

TEST_P(ForumText, givesTheExpectedEntries)
{
    TempDir dir;
    writeFile(dir.file("forum.txt"), GetParam().bytes);
    Book book;
    ASSERT_TRUE(readForumText(book, dir.file("forum.txt")));
    EXPECT_EQ(messagesOf(book), GetParam().messages);
}

const std::string kBegin = "__TEXT_BEGIN__\r\n";
const std::string kEnd = "__TEXT_END__\r\n";

// The cases show the reader's rules. Lines end at CR LF or at a lone CR; a lone LF stays in the
// line, so an LF-only file is one line with no marker. KEY=value lines set fields; keys are
// uppercased but not trimmed, and the value keeps any later '='. Block lines are joined, each
// followed by <br>. NAME and SUBJECT carry over to the next message, while ID and PARENTID reset
// to 0. A number that does not parse whole, or overflows, gives 0; surrounding spaces are allowed.
// Byte 26 ends the input, and a message without its end marker is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForumText,
    testing::Values(
        ForumCase{"fullMessage",
                  "ID=5\r\nPARENTID=2\r\nNAME=Eva\r\nEMAIL=e@x.de\r\nSUBJECT=Hallo\r\nDATE=1.1.2003\r\n" + kBegin +
                      "a\r\nb\r\n" + kEnd,
                  {{"Hallo", "a<br>b<br>", "Eva", 5, 2}}},
        ForumCase{"authorAndSubjectCarryOverNumbersDoNot",
                  "ID=1\r\nPARENTID=9\r\nNAME=Eva\r\nSUBJECT=S\r\n" + kBegin + "x\r\n" + kEnd + "ID=2\r\n" + kBegin +
                      "y\r\n" + kEnd + kBegin + kEnd,
                  {{"S", "x<br>", "Eva", 1, 9}, {"S", "y<br>", "Eva", 2, 0}, {"S", "", "Eva", 0, 0}}},
        ForumCase{"keysAreUpperCasedButNotTrimmed",
                  "Subject=Hallo\r\nsubject =Nein\r\nNaMe=Udo\r\n" + kBegin + kEnd, {{"Hallo", "", "Udo", 0, 0}}},
        ForumCase{"valueKeepsFurtherEqualSigns", "SUBJECT=a=b\r\nNAME=\r\n" + kBegin + kEnd, {{"a=b", "", "", 0, 0}}},
        ForumCase{"numbersThatAreNotNumbersGiveZero",
                  "ID=12x\r\nPARENTID=abc\r\n" + kBegin + kEnd + "ID= 42 \r\nPARENTID=-3\r\n" + kBegin + kEnd +
                      "ID=99999999999\r\n" + kBegin + kEnd,
                  {{"", "", "", 0, 0}, {"", "", "", 42, -3}, {"", "", "", 0, 0}}},
        ForumCase{"insideABlockOnlyTheExactEndMarkerCounts",
                  kBegin + " __TEXT_END__\r\n__TEXT_END__ \r\nNAME=x\r\n__TEXT_BEGIN__\r\n\r\n" + kEnd,
                  {{"", " __TEXT_END__<br>__TEXT_END__ <br>NAME=x<br>__TEXT_BEGIN__<br><br>", "", 0, 0}}},
        ForumCase{"outsideABlockOnlyTheExactBeginMarkerCounts", " __TEXT_BEGIN__\r\nfoo\r\n" + kEnd, {}},
        ForumCase{"messageWithoutEndIsDropped", "SUBJECT=A\r\n" + kBegin + "x\r\n" + kEnd + "SUBJECT=B\r\n" + kBegin + "y\r\n",
                  {{"A", "x<br>", "", 0, 0}}},
        ForumCase{"loneLfStaysInTheLine", kBegin + "a\nb\r\n" + kEnd, {{"", "a\nb<br>", "", 0, 0}}},
        ForumCase{"lfOnlyFileIsOneLine", "SUBJECT=x\n__TEXT_BEGIN__\nt\n__TEXT_END__\n", {}},
        ForumCase{"crAloneEndsLines", "SUBJECT=x\r__TEXT_BEGIN__\rt\r\r__TEXT_END__", {{"x", "t<br><br>", "", 0, 0}}},
        ForumCase{"byte26EndsTheFile",
                  kBegin + "a\r\n" + kEnd + "\x1A" + kBegin + "b\r\n" + kEnd + kBegin + "c\x1A\r\n" + kEnd,
                  {{"", "a<br>", "", 0, 0}}},
        ForumCase{"byte26InsideABlockDropsTheMessage", kBegin + "a\x1A\r\n" + kEnd, {}},
        ForumCase{"emptyFile", "", {}}),
    [](const testing::TestParamInfo<ForumCase> &info) { return std::string(info.param.name); });

TEST(ForumText, appendsToTheBookAndMarksItModified)
{
    TempDir dir;
    writeFile(dir.file("forum.txt"), "SUBJECT=Neu\r\n" + kBegin + kEnd);
    Book book;
    addEntry(book, "Alt");
    // Reset so that the final check proves the read itself set the modified flag.
    book.modified = false;
    ASSERT_TRUE(readForumText(book, dir.file("forum.txt")));
    ASSERT_EQ(book.entryCount(), 2);
    // The existing entry stays first, and the read message is appended after it.
    EXPECT_EQ(book.entryAt(0)->title, "Alt");
    EXPECT_EQ(book.entryAt(1)->title, "Neu");
    EXPECT_TRUE(book.modified);
}

TEST(ForumText, unreadableFileNamesIt)
{
    TempDir dir;
    Book book;
    const std::string missing = dir.file("fehlt.txt");
    Status st = readForumText(book, missing);
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find(missing), std::string::npos) << st.message();
    // A failed read adds nothing to the book.
    EXPECT_EQ(book.entryCount(), 0);
    EXPECT_FALSE(readForumText(book, dir.path())) << "a folder cannot be read";
}

TEST(ForumText, stopsAtTheEntryLimitKeepingWhatFits)
{
    TempDir dir;
    std::string text;
    for (const char *subject : {"eins", "zwei", "drei"})
        text += std::string("SUBJECT=") + subject + "\r\n" + kBegin + kEnd;
    writeFile(dir.file("forum.txt"), text);
    Book book;
    book.name = "Fast voll";
    // Fills the book to one below the limit, so only the first message fits.
    for (int i = 0; i < kMaxEntriesPerBook - 1; ++i)
        ASSERT_TRUE(book.addEntry(std::make_unique<Entry>()));

    Status st = readForumText(book, dir.file("forum.txt"));
    // The read fails and names the book, yet it keeps "eins", the one message that fitted.
    EXPECT_FALSE(st);
    EXPECT_NE(st.message().find("Fast voll"), std::string::npos) << st.message();
    EXPECT_EQ(book.entryCount(), kMaxEntriesPerBook);
    EXPECT_EQ(book.entryAt(kMaxEntriesPerBook - 1)->title, "eins");
}

} // namespace
