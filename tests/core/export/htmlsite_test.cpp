/*
 * Tests writing a Lexicon's books as a static HTML site, together with the helpers for portable
 * name parts and HTML escaping. The HtmlSiteTest fixture adds books to a Lexicon and reads the
 * pages back from a TempDir. Each book gets a folder named from its file name, and each entry page
 * is named from its index and its title, as in a/0-eins.html. The tests cover links between
 * entries, the tree page of structured books, export protection, folder name clashes, progress and
 * cancelling, and how markup is translated.
 */
#include "core/engine/lexicon.h"
#include "core/export/htmlsite.h"
#include "core/export/sitenames.h"

#include "core/engine/booktestutil.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kiv::core {
namespace {

using test::addEntry;
using test::readFile;
using test::TempDir;

struct NameCase {
    const char *label;
    std::string text;
    std::string expected;
};

class SafeNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeNameTest, GivesAPortableName)
{
    // Every case uses a length limit of 12.
    EXPECT_EQ(safeNamePart(GetParam().text, 12), GetParam().expected);
}

// The cases show the rules. Letters are lowercased and non-ASCII letters are spelled out in ASCII.
// Separators and control bytes become dashes, and leading or trailing dots and spaces are trimmed.
// A text with nothing usable gives "x". The result is cut to 12 bytes with no dash at the cut:
// "abcdefghijk lmn" would end "abcdefghijk-", so the dash is dropped, leaving 11 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeNameTest,
    ::testing::Values(NameCase{"Plain", "Herz", "herz"},
                      NameCase{"Umlauts", "\xC4rzte \xDF\xFC", "aerzte-ssue"},
                      NameCase{"Separators", "a/b\\c:d*e?", "a-b-c-d-e"},
                      NameCase{"LeadingAndTrailing", "  ..x..  ", "x"},
                      NameCase{"NothingUsable", "\x80\x81<>|", "x"},
                      NameCase{"CutToLength", "abcdefghijklmnopq", "abcdefghijkl"},
                      NameCase{"NoDashAtTheCut", "abcdefghijk lmn", "abcdefghijk"},
                      NameCase{"ControlBytes", std::string("a\0b\tc", 5), "a-b-c"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(EscapeHtml, EscapesMarkupCharactersAndDropsControls)
{
    // The markup characters become entities and the control byte becomes a space.
    EXPECT_EQ(escapeHtml("a<b>&\"c\x01"), "a&lt;b&gt;&amp;&quot;c ");
}

class HtmlSiteTest : public ::testing::Test {
protected:
    // Creates a book for the given file, hands it to the lexicon and returns a reference to the
    // book as the lexicon holds it, for adding entries.
    Book &add(const std::string &file, const std::string &name, bool structured = false)
    {
        auto book = std::make_unique<Book>(file);
        book->name = name;
        book->structured = structured;
        return lexicon.addBook(std::move(book));
    }
    std::string page(const std::string &relative) const { return readFile(dir.file(relative)); }
    bool exists(const std::string &relative) const { return std::filesystem::exists(dir.file(relative)); }

    Lexicon lexicon;
    TempDir dir;
};

TEST_F(HtmlSiteTest, ALinkToABookLeftOutStaysPlainText)
{
    Book &a = add("/x/A.kiv", "A");
    Book &b = add("/x/B.kiv", "B");
    addEntry(a, "Eins", "Siehe Zwei und Drei.");
    addEntry(a, "Drei", "");
    addEntry(b, "Zwei", "");
    HtmlSiteOptions options;
    // Slot 0 alone is exported, so book B gets no folder.
    options.onlySlot = 0;
    const HtmlSiteResult result = writeHtmlSite(lexicon, dir.path(), options);
    ASSERT_TRUE(result.status) << result.status.message();
    const std::string eins = page("a/0-eins.html");
    // Drei is in the same book and becomes a link to its page at index 1. Zwei exists only in the
    // book that was left out, so it stays plain text.
    EXPECT_NE(eins.find("Siehe Zwei und <a href=\"1-drei.html\">Drei</a>."), std::string::npos) << eins;
    EXPECT_FALSE(exists("b"));
    // The start page is index.html at the site root, even when only one book is exported.
    EXPECT_EQ(result.startPage, (std::filesystem::path(dir.path()) / "index.html").string());
}

TEST_F(HtmlSiteTest, TheTreeShowsEveryEntryAlsoInALoopOfParents)
{
    Book &book = add("/x/Baum.kiv", "Baum", true);
    addEntry(book, "Wurzel");
    addEntry(book, "Ast", "", book.idOfIndex(0));
    // Two entries that are each other's parent, and one whose parent was deleted.
    addEntry(book, "Kreis1", "", book.idOfIndex(3));
    addEntry(book, "Kreis2", "", book.idOfIndex(2));
    addEntry(book, "Weg").deleted = true;
    addEntry(book, "Waise", "", book.idOfIndex(4));
    ASSERT_TRUE(writeHtmlSite(lexicon, dir.path()).status);
    const std::string index = page("baum/index.html");
    for (const char *title : {">Wurzel<", ">Ast<", ">Kreis1<", ">Kreis2<", ">Waise<"})
        EXPECT_NE(index.find(title), std::string::npos) << title;
    // The deleted entry appears neither in the tree nor as a page.
    EXPECT_EQ(index.find(">Weg<"), std::string::npos);
    EXPECT_FALSE(exists("baum/4-weg.html"));
    // A parent is listed before its child.
    EXPECT_LT(index.find(">Wurzel<"), index.find(">Ast<"));
}

TEST_F(HtmlSiteTest, AProtectedBookIsRefusedAlone)
{
    Book &book = add("/x/Geheim.kiv", "Geheim");
    book.mayExport = false;
    addEntry(book, "Eins");
    HtmlSiteOptions options;
    options.onlySlot = 0;
    const HtmlSiteResult alone = writeHtmlSite(lexicon, dir.path(), options);
    // Exporting the protected book alone fails with this exact message and writes no folder.
    EXPECT_EQ(alone.status.message(), "Das Buch \"Geheim\" darf nicht exportiert werden.");
    EXPECT_FALSE(exists("geheim"));

    // Exporting all books succeeds but reports the protected book as refused and skips it.
    const HtmlSiteResult all = writeHtmlSite(lexicon, dir.path());
    EXPECT_TRUE(all.status);
    EXPECT_EQ(all.refusedBooks, std::vector<std::string>{"Geheim"});
    EXPECT_FALSE(exists("geheim"));

    book.authorCopy = true; // the author may always export
    EXPECT_TRUE(writeHtmlSite(lexicon, dir.path(), options).status);
    EXPECT_TRUE(exists("geheim/0-eins.html"));
}

TEST_F(HtmlSiteTest, BooksWithTheSameSafeNameGetTheirOwnFolders)
{
    addEntry(add("/x/\xC4rzte.kiv", "1"), "E");
    addEntry(add("/x/aerzte.kiv", "2"), "E");
    addEntry(add("/x/con.kiv", "3"), "E");
    ASSERT_TRUE(writeHtmlSite(lexicon, dir.path()).status);
    EXPECT_TRUE(exists("aerzte/0-e.html"));
    EXPECT_TRUE(exists("aerzte-2/0-e.html"));
    // The first two file names give the same safe name, so the second gets "-2". The name con is
    // not used as it stands and gets "-buch".
    EXPECT_TRUE(exists("con-buch/0-e.html"));
}

TEST_F(HtmlSiteTest, ProgressCountsEveryFileAndCanStop)
{
    Book &book = add("/x/A.kiv", "A");
    for (int i = 0; i < 5; ++i)
        addEntry(book, "E" + std::to_string(i));
    std::vector<std::pair<int, int>> calls;
    HtmlSiteOptions options;
    options.progress = [&](int done, int total) {
        calls.emplace_back(done, total);
        return true;
    };
    ASSERT_TRUE(writeHtmlSite(lexicon, dir.path(), options).status);
    ASSERT_EQ(calls.size(), 8u); // style sheet, start page, book index, five entries
    // The last call reports done equal to total.
    EXPECT_EQ(calls.back(), std::make_pair(8, 8));

    TempDir other;
    // The callback returns false once done reaches 3. The run then stops, sets cancelled and gives
    // a failing status.
    options.progress = [](int done, int) { return done < 3; };
    const HtmlSiteResult stopped = writeHtmlSite(lexicon, other.path(), options);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.status);
}

TEST_F(HtmlSiteTest, MarkupBecomesNestedHtml)
{
    Book &book = add("/x/A.kiv", "A");
    addEntry(book, "E", "<B>fett <I>beides</I></B><BR>weiter<CENTER>mitte</CENTER>\r\n<1x>");
    ASSERT_TRUE(writeHtmlSite(lexicon, dir.path()).status);
    const std::string html = page("a/0-e.html");
    EXPECT_NE(html.find("<b>fett </b><b><i>beides</i></b><br>\nweiter<div class=\"center\">mitte</div>&lt;1x&gt;"),
              std::string::npos)
        << html;
}

} // namespace
} // namespace kiv::core
