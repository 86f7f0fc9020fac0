#include "core/engine/book.h"
#include "core/shell/helpsourcewriter.h"

#include "core/engine/booktestutil.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kiv::core;
using kiv::test::addEntry;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

const std::string kHeader = "{\\rtf1\\ansi \\deff0\\deflang1024 \r\n"
                            "{\\fonttbl \r\n"
                            "{\\f0\\fswiss Arial;}\r\n"
                            "{\\f1\\fswiss Arial;}\r\n"
                            "}\r\n"
                            "{\\colortbl; \r\n"
                            "\\red0\\green0\\blue0;\r\n"
                            "}\r\n";

std::string topic(int context, const std::string &title, const std::string &fragment)
{
    return "#{\\footnote " + std::to_string(context) + "}\r\n${\\footnote " + title +
           "}\r\n{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta .}}\r\n"
           "\\pard\\plain \\li20\\sb340\\sa120\\sl-320 \\f0\\fs28\\keepn\\b \r\n" +
           title + "\r\n\\b0 \\par \\pard\\plain \\li20 \\f1\\fs20 \r\n" + fragment + "\r\n\\par\r\n";
}

} // namespace

TEST(HelpSourceWriterTest, deletedEntriesKeepTheirContextNumbersAndPagesOnlySeparateTopics)
{
    Book book;
    addEntry(book, "A", "<B>x</B>");
    addEntry(book, "B", "weg").deleted = true;
    addEntry(book, "C", "a<br>b");
    EXPECT_EQ(helpSource(book), kHeader + topic(0, "A", "{\\pard\\f1\\fs20{\\b x\\b0 }}") + "\\page\r\n" +
                                    topic(2, "C", "{\\pard\\f1\\fs20{a\\line \r\nb}}") + "}\r\n");

    // A deleted first entry: the first topic is 1, and no page break precedes it (that would
    // give the help file an empty first page without a context).
    book.entryAt(0)->deleted = true;
    EXPECT_EQ(helpSource(book), kHeader + topic(2, "C", "{\\pard\\f1\\fs20{a\\line \r\nb}}") + "}\r\n");
}

TEST(HelpSourceWriterTest, emptyBookGivesHeaderAndClosingBrace)
{
    Book book;
    EXPECT_EQ(helpSource(book), kHeader + "}\r\n");
}

TEST(HelpSourceWriterTest, titleSyntaxIsEscapedAndEightBitBytesStay)
{
    Book book;
    addEntry(book, "Men\xFC {a}\\b", "<12> \xE4");
    const std::string out = helpSource(book);
    EXPECT_NE(out.find("${\\footnote Men\xFC \\{a\\}\\\\b}\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\\keepn\\b \r\nMen\xFC \\{a\\}\\\\b\r\n\\b0 "), std::string::npos) << out;
    // Without a request handler an entry-title tag writes its digits.
    EXPECT_NE(out.find("{\\pard\\f1\\fs20{12 \xE4}}"), std::string::npos) << out;
}

TEST(HelpSourceWriterTest, pathIsHelpPlusBookFileNameBesideTheBook)
{
    EXPECT_EQ(helpSourcePath("/b/Medizin.kiv"), "/b/helpMedizin.kiv.rtf");
    EXPECT_EQ(helpSourcePath("Medizin.kiv"), "helpMedizin.kiv.rtf");
    EXPECT_EQ(helpSourcePath(""), "");
}

TEST(HelpSourceWriterTest, writeCreatesTheFolderAndReplacesAnOlderFile)
{
    TempDir dir;
    Book book(dir.file("neu/Medizin.kiv"));
    book.name = "Medizin";
    addEntry(book, "A", "x");
    ASSERT_TRUE(writeHelpSource(book).ok());
    const std::string path = dir.file("neu/helpMedizin.kiv.rtf");
    EXPECT_EQ(readFile(path), helpSource(book));

    addEntry(book, "B", "y");
    ASSERT_TRUE(writeHelpSource(book).ok());
    EXPECT_EQ(readFile(path), helpSource(book));
}

TEST(HelpSourceWriterTest, failureNamesTheFileAndLeavesTheOlderFileWhole)
{
    TempDir dir;
    // The folder cannot be made: a file stands where it should be.
    writeFile(dir.file("d\xC3\xBCr"), "x"); // "dür" in UTF-8, as the system names files
    Book blocked(dir.file("d\xC3\xBCr/Medizin.kiv"));
    addEntry(blocked, "A", "x");
    const Status status = writeHelpSource(blocked);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find("d\xFCr/helpMedizin.kiv.rtf"), std::string::npos) << status.message();

    Book unnamed;
    EXPECT_FALSE(writeHelpSource(unnamed).ok());

    // The target is a folder: the rename fails and the folder stays as it was.
    std::filesystem::create_directory(dir.file("helpB.kiv.rtf"));
    writeFile(dir.file("helpB.kiv.rtf/inhalt"), "alt");
    Book book(dir.file("B.kiv"));
    addEntry(book, "A", "x");
    EXPECT_FALSE(writeHelpSource(book).ok());
    EXPECT_EQ(readFile(dir.file("helpB.kiv.rtf/inhalt")), "alt");
    // Only "dür" and the folder: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}
