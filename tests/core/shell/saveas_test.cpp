/*
 * Tests the save-as helpers. It checks the filter list of the dialog, how withSaveAsExtension adds
 * the chosen filter's extension, how saveAsKind picks the writer from the extension in any case,
 * and how saveBookAs and saveBookCopy write a book to a file. The fixture saves a book with one
 * entry and then adds a second entry without saving. Tests can then tell whether the unsaved
 * change reached the copy. They can also tell whether the book's own file, fileName and modified
 * flag were touched.
 */
#include "core/engine/book.h"
#include "core/shell/saveas.h"

#include "core/engine/booktestutil.h"
#include "support/tempdir.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>

using namespace kiv::core;
using kiv::test::addEntry;
using kiv::test::readFile;
using kiv::test::TempDir;

// The order matters because withSaveAsExtension takes a filter index: 0 is *.kiv, 1 is text and 2
// is *.csv.
TEST(SaveAsTest, filtersInDialogOrder)
{
    const auto &filters = saveAsFilters();
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, "KiV! Datenbank");
    EXPECT_EQ(filters[0].pattern, "*.kiv");
    EXPECT_EQ(filters[1].description, "Textdatei (*.txt)");
    EXPECT_EQ(filters[2].pattern, "*.csv");
}

using kiv::test::PrintTo; // table cases print as their names

// One table row: the case's printed name, the typed path, the filter index and the path expected
// back.
struct ExtensionCase {
    const char *name;
    const char *typed;
    int filter;
    const char *expected;
};

class SaveAsExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(SaveAsExtensionTest, nameWithoutExtensionGetsTheFiltersOne)
{
    EXPECT_EQ(withSaveAsExtension(GetParam().typed, GetParam().filter), GetParam().expected);
}

// An extension is added only when the last path component has none. A dot inside a folder does not
// count, and neither does a leading dot as in ".profil". A trailing lone dot does count. Filter
// index 3 lies outside the list and leaves the name alone, and an empty name stays empty.
INSTANTIATE_TEST_SUITE_P(Cases, SaveAsExtensionTest,
                         ::testing::Values(ExtensionCase{"bookFilter", "/d/Kopie", 0, "/d/Kopie.kiv"},
                                           ExtensionCase{"txtFilter", "/d/Kopie", 1, "/d/Kopie.txt"},
                                           ExtensionCase{"csvFilter", "/d/Kopie", 2, "/d/Kopie.csv"},
                                           ExtensionCase{"ownExtensionKept", "/d/Kopie.txt", 0, "/d/Kopie.txt"},
                                           ExtensionCase{"kivKeptUnderCsvFilter", "/d/Kopie.kiv", 2, "/d/Kopie.kiv"},
                                           ExtensionCase{"loneDotIsAnExtension", "/d/Kopie.", 1, "/d/Kopie."},
                                           ExtensionCase{"dotInFolderOnly", "/d.v2/Kopie", 1, "/d.v2/Kopie.txt"},
                                           ExtensionCase{"hiddenNameIsNoExtension", "/d/.profil", 1, "/d/.profil.txt"},
                                           ExtensionCase{"filterOutsideList", "/d/Kopie", 3, "/d/Kopie"},
                                           ExtensionCase{"emptyName", "", 0, ""}),
                         kiv::test::CaseName{});

// Only the final extension of the last component counts, so "a.kiv.csv" is Csv and "a.kiv.txt" is
// Text. A folder such as "/d.kiv" does not count, and neither does a bare name "kiv".
TEST(SaveAsTest, kivAndCsvExtensionsInAnyCasePickTheirWriter_allElseIsText)
{
    for (const char *name : {"a.kiv", "/d/a.KIV", "a.Kiv"})
        EXPECT_EQ(saveAsKind(name), SaveAsKind::BookCopy) << name;
    for (const char *name : {"a.csv", "/d/a.CSV", "a.kiv.csv"})
        EXPECT_EQ(saveAsKind(name), SaveAsKind::Csv) << name;
    for (const char *name : {"a.txt", "a.kiv.txt", "a.csv.txt", "a", "/d/kiv", "/d.kiv/a", "/d/csv", "/d.csv/a"})
        EXPECT_EQ(saveAsKind(name), SaveAsKind::Text) << name;
}

class SaveBookCopyTest : public ::testing::Test {
protected:
    // The book is saved with entry A and then gets entry B unsaved, so its file holds one entry
    // while the book holds two.
    SaveBookCopyTest()
    {
        m_book.fileName = m_dir.file("Eigen.kiv");
        m_book.name = "Eigen";
        addEntry(m_book, "A", "x");
        EXPECT_TRUE(m_book.save().ok());
        addEntry(m_book, "B"); // a change not yet saved
    }

    TempDir m_dir;
    Book m_book;
};

// The copy holds both entries, including unsaved B. The book's own file keeps its bytes and its
// name, and the book keeps its modified flag.
TEST_F(SaveBookCopyTest, copyToAnotherFileKeepsTheBooksFileAndItsUnsavedChanges)
{
    const std::string own = readFile(m_book.fileName);
    ASSERT_TRUE(saveBookAs(m_book, m_dir.file("Kopie.kiv"), ";").ok());

    Book copy(m_dir.file("Kopie.kiv"));
    ASSERT_TRUE(copy.load().ok());
    EXPECT_EQ(copy.entryCount(), 2);
    EXPECT_EQ(readFile(m_book.fileName), own);
    EXPECT_EQ(m_book.fileName, m_dir.file("Eigen.kiv"));
    // Still modified, so "Alles Speichern" writes the change to the book's own file as well.
    EXPECT_TRUE(m_book.modified);
}

// "./Eigen.kiv" under the directory names the book's own file, so the copy counts as a save:
// modified is cleared and the file now has both entries.
TEST_F(SaveBookCopyTest, copyOntoTheBooksOwnFileIsAnOrdinarySave)
{
    ASSERT_TRUE(saveBookCopy(m_book, m_dir.path() + "./Eigen.kiv").ok());
    EXPECT_FALSE(m_book.modified);
    Book again(m_book.fileName);
    ASSERT_TRUE(again.load().ok());
    EXPECT_EQ(again.entryCount(), 2);
}

// A book without a file takes the target name and clears modified only when the write succeeds. A
// failed write into the missing folder leaves fileName empty and the book modified.
TEST_F(SaveBookCopyTest, bookWithoutFileTakesTheNameUnlessWritingFails)
{
    Book unnamed;
    addEntry(unnamed, "A", "x");
    ASSERT_FALSE(saveBookCopy(unnamed, m_dir.file("fehlt/Neu.kiv")).ok());
    EXPECT_EQ(unnamed.fileName, "");
    EXPECT_TRUE(unnamed.modified);

    ASSERT_TRUE(saveBookCopy(unnamed, m_dir.file("Neu.kiv")).ok());
    EXPECT_EQ(unnamed.fileName, m_dir.file("Neu.kiv"));
    EXPECT_FALSE(unnamed.modified);
}

// A failed copy must return a message and change neither the modified flag nor fileName.
TEST_F(SaveBookCopyTest, failedCopyLeavesTheBookAsItWas)
{
    const Status status = saveBookCopy(m_book, m_dir.file("fehlt/Kopie.kiv"));
    ASSERT_FALSE(status.ok());
    EXPECT_FALSE(status.message().empty());
    EXPECT_TRUE(m_book.modified);
    EXPECT_EQ(m_book.fileName, m_dir.file("Eigen.kiv"));
}

// Each line joins title and text with the separator and ends in CRLF. An empty text still gives
// "B;", and the deleted entry is left out. Exporting text is no save, so the book stays modified.
TEST_F(SaveBookCopyTest, textNameWritesOneLinePerEntryWithTheSeparator)
{
    m_book.entryAt(1)->text = "";
    addEntry(m_book, "weg", "z").deleted = true;
    ASSERT_TRUE(saveBookAs(m_book, m_dir.file("Kopie.txt"), ";").ok());
    EXPECT_EQ(readFile(m_dir.file("Kopie.txt")), "A;x\r\nB;\r\n");
    EXPECT_TRUE(m_book.modified);

    // Any separator text, also several characters or none.
    ASSERT_TRUE(saveBookAs(m_book, m_dir.file("Kopie.dat"), " | ").ok());
    EXPECT_EQ(readFile(m_dir.file("Kopie.dat")), "A | x\r\nB | \r\n");
}

// A field holding the separator, quotes or CRLF is wrapped in quotes, and each inner quote is
// doubled.
TEST_F(SaveBookCopyTest, csvNameWritesRealCsv)
{
    m_book.entryAt(1)->text = "eins; \"zwei\"\r\ndrei";
    ASSERT_TRUE(saveBookAs(m_book, m_dir.file("Kopie.csv"), ";").ok());
    EXPECT_EQ(readFile(m_dir.file("Kopie.csv")), "A;x\r\nB;\"eins; \"\"zwei\"\"\r\ndrei\"\r\n");
    EXPECT_TRUE(m_book.modified);
}
