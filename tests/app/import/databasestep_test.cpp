// The wizard's database path, headless, through the real reader process: SQLite files written
// here and the shared Access fixtures.
#include "app/import/fieldrows.h"
#include "app/import/importwizard.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include "support/tempdir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <ostream>

using namespace kiv;
using kiv::test::TempDir;

namespace {

// Creates or opens the SQLite file and runs the whole script at once; the failing statement's
// error text is added to the failure message. A failed open returns from this helper only, not
// from the calling test.
void writeSqlite(const std::string &path, const std::string &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // sqlite3_free does nothing with a null pointer, so it can run whether or not the exec failed.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Builds a single transaction of count inserts: row i gets 'Posten i', 'Text i' and i * 1000.5,
// which SQLite evaluates, so row 2 stores 2001. table may include a column list such as
// "Preise(Name, Hinweis, Betrag)"; columns left out of it stay null.
std::string rowsSql(const std::string &table, int count)
{
    std::string sql = "BEGIN;";
    for (int i = 1; i <= count; ++i)
        sql += "INSERT INTO " + table + " VALUES('Posten " + std::to_string(i) + "', 'Text " + std::to_string(i) +
               "', " + std::to_string(i) + " * 1000.5);";
    return sql + "COMMIT;";
}

// The item texts of the list, in display order.
QStringList listed(const QListWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

class DatabaseStepTest : public testing::Test {
protected:
    // The German locale makes number formats use "." between thousands and "," before decimals;
    // the destructor restores the C locale so later tests see the default again.
    DatabaseStepTest() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~DatabaseStepTest() override { QLocale::setDefault(QLocale::c()); }

    // Settings go to kiv.ini in the temporary directory, and the reader defaults to the reader
    // process path given by the build.
    std::unique_ptr<app::ImportWizard> makeWizard(const std::string &reader = KIV_DBREADER_PATH)
    {
        auto w = std::make_unique<app::ImportWizard>(m_lexicon, nullptr, m_dir.file("kiv.ini"));
        app::ImportWizard::Dialogs d;
        // Messages are recorded as "caption|text" and questions as "?text". Every question is
        // answered with m_answer, and askName always answers "Preise".
        d.message = [this](const QString &caption, const QString &text) { m_messages << caption + "|" + text; };
        d.question = [this](const QString &, const QString &text) {
            m_messages << "?" + text;
            return m_answer;
        };
        d.askName = [](const QString &, const QString &) { return std::optional<QString>(QStringLiteral("Preise")); };
        w->setDialogs(d);
        w->setDatabaseReader(reader);
        return w;
    }

    // Enters the file and presses next; reaching step 1 means the reader opened it, and otherwise
    // the recorded messages explain why not.
    std::unique_ptr<app::ImportWizard> openedWizard(const std::string &path)
    {
        auto w = makeWizard();
        w->editFilename()->setText(QString::fromStdString(path));
        w->nextButtonClick();
        EXPECT_EQ(w->step(), 1) << m_messages.join("\n").toStdString();
        return w;
    }

    // Steps 1 to 4 and the import into a new book; its entries' titles.
    QStringList importAll(app::ImportWizard &w)
    {
        // Databases go from step 1 straight to step 3, so at most three clicks reach step 4; the
        // click after the loop runs the import.
        for (int clicks = 0; clicks < 3 && w.step() < 4; ++clicks)
            w.nextButtonClick();
        EXPECT_EQ(w.step(), 4);
        w.nextButtonClick();
        QStringList titles;
        // takeNewBook yields nothing when no book was made, and the list then stays empty. Titles
        // are read as Latin-1 bytes.
        if (auto book = w.takeNewBook())
            for (const auto &e : book->entries())
                titles << QString::fromLatin1(e->title.c_str());
        return titles;
    }

    TempDir m_dir;
    core::Lexicon m_lexicon;
    QStringList m_messages;
    // The answer to every question dialog; tests may change it before opening a wizard.
    bool m_answer = true;
};

TEST_F(DatabaseStepTest, tableListGridAndFieldRowsOfAChosenTable)
{
    const std::string path = m_dir.file("laden.sqlite");
    // Besides Preise there is a hidden temporary table and a view; the 50 rows leave Gruppe null.
    writeSqlite(path, "CREATE TABLE Preise(Name TEXT, Hinweis TEXT, Betrag REAL, Gruppe TEXT);"
                      "CREATE TABLE \"~TMPCLP4711\"(x);"
                      "CREATE VIEW Auswahl AS SELECT Name FROM Preise;" +
                          rowsSql("Preise(Name, Hinweis, Betrag)", 50));
    auto w = openedWizard(path);
    EXPECT_EQ(w->heading()->text(), QStringLiteral("Import - Assistent (Schritt 1 von 3)"));
    EXPECT_FALSE(w->showAllTables()->isChecked());
    // The "~" table is listed only while showAllTables is checked; the view is listed after the
    // tables.
    EXPECT_EQ(listed(w->listOfTables()), (QStringList{"Preise", "Auswahl"}));
    w->showAllTables()->setChecked(true);
    EXPECT_EQ(listed(w->listOfTables()), (QStringList{"Preise", "~TMPCLP4711", "Auswahl"}));
    w->showAllTables()->setChecked(false);

    // The first table is chosen: its first 31 rows on grey, one field row per column.
    EXPECT_EQ(w->listOfTables()->currentRow(), 0);
    ASSERT_TRUE(w->tableGrid()->isVisibleTo(w.get()));
    EXPECT_FALSE(w->tableUnavailable()->isVisibleTo(w.get()));
    // The preview grid has a grey base.
    EXPECT_EQ(w->tableGrid()->palette().color(QPalette::Base), QColor(224, 224, 224));
    EXPECT_EQ(w->tableGrid()->columnCount(), 4);
    EXPECT_EQ(w->tableGrid()->horizontalHeaderItem(2)->text(), QStringLiteral("Betrag"));
    // The preview shows 31 of the 50 rows.
    EXPECT_EQ(w->tableGrid()->rowCount(), 31);
    // Row index 1 is the second row: 2 * 1000.5 = 2001, shown without decimals.
    EXPECT_EQ(w->tableGrid()->item(1, 2)->text(), QStringLiteral("2001"));
    EXPECT_TRUE(w->nextButton()->isEnabled());
    ASSERT_EQ(w->fieldRows()->count(), 4);
    // The default targets are title for the first column, text for the second, and discard for the
    // rest.
    const char *const targets[] = {"Titel", "Text", "- verwerfen -", "- verwerfen -"};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(w->fieldRows()->targetBox(n)->currentText(), QString::fromLatin1(targets[n - 1])) << n;
    // Only the REAL column Betrag, number 3, gets a format box; the text columns 1, 2 and 4 get
    // none.
    for (int n : {1, 2, 4})
        EXPECT_EQ(w->fieldRows()->formatBox(n), nullptr) << "text column " << n;
    QComboBox *format = w->fieldRows()->formatBox(3);
    ASSERT_NE(format, nullptr);
    EXPECT_TRUE(format->isEditable());
    EXPECT_TRUE(format->currentText().isEmpty());
    QStringList offered;
    for (int i = 0; i < format->count(); ++i)
        offered << format->itemText(i);
    EXPECT_EQ(offered, (QStringList{"0", "0.00", "0.00;(0.00)", "#,##0", "#,##0.00", "#,##0.00;(#,##0.00)",
                                    "0.000E+00", "#.###E-0"}));

    // Another table rebuilds the rows with their defaults.
    w->fieldRows()->targetBox(1)->setCurrentIndex(2);
    // Row 1 is the view "Auswahl" with its single column Name: the rows are rebuilt and the
    // changed target is back at "Titel".
    w->listOfTables()->setCurrentRow(1);
    ASSERT_EQ(w->fieldRows()->count(), 1);
    EXPECT_EQ(w->fieldRows()->targetBox(1)->currentText(), QStringLiteral("Titel"));

    // The import reads every row, with the chosen format under the locale's separators.
    w->listOfTables()->setCurrentRow(0);
    w->nextButtonClick();
    // Step 2 is skipped, and the heading counts the steps the database path really has.
    EXPECT_EQ(w->step(), 3) << "step 2 belongs to text files";
    EXPECT_EQ(w->heading()->text(), QStringLiteral("Import - Assistent (Schritt 2 von 3)"));
    w->prevButtonClick();
    EXPECT_EQ(w->step(), 1);
    // The format "#,##0.00" with target index 0 (Titel) adds the formatted Betrag to each title.
    w->fieldRows()->formatBox(3)->setEditText(QStringLiteral("#,##0.00"));
    w->fieldRows()->targetBox(3)->setCurrentIndex(0);
    const QStringList titles = importAll(*w);
    ASSERT_EQ(titles.size(), 50);
    // Row 1 holds 1000.5, which prints as "1.000,50" in German; row 50 holds 50 * 1000.5 = 50025,
    // which prints as "50.025,00".
    EXPECT_EQ(titles[0], QStringLiteral("Posten 1 1.000,50"));
    EXPECT_EQ(titles[49], QStringLiteral("Posten 50 50.025,00"));
}

struct BrokenCase {
    const char *name;
    const char *file;
    const char *sql;     // written as SQLite when set, else the bytes below
    const char *bytes;
    const char *message; // the start of what stands in the grid's place
};

// Makes gtest print only the case name for a parameter.
void PrintTo(const BrokenCase &c, std::ostream *os) { *os << c.name; }

class DatabaseStepBroken : public DatabaseStepTest, public testing::WithParamInterface<BrokenCase> {};

// The wizard stays usable and says why "Weiter >" is off.
TEST_P(DatabaseStepBroken, messageInTheGridsPlaceAndNoWayOn)
{
    const BrokenCase &c = GetParam();
    const std::string path = m_dir.file(c.file);
    // SQL cases are written through SQLite; the others as raw bytes.
    if (c.sql)
        writeSqlite(path, c.sql);
    else
        test::writeFile(path, c.bytes);
    auto w = openedWizard(path);
    // The next button is off, the message label stands where the grid was, there are no field
    // rows, and prev still returns to step 0.
    EXPECT_FALSE(w->nextButton()->isEnabled());
    EXPECT_FALSE(w->tableGrid()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->tableUnavailable()->isVisibleTo(w.get()));
    // The expected messages are UTF-8 literals, hence fromUtf8.
    EXPECT_TRUE(w->tableUnavailable()->text().startsWith(QString::fromUtf8(c.message)))
        << w->tableUnavailable()->text().toStdString();
    EXPECT_EQ(w->fieldRows()->count(), 0);
    w->prevButtonClick();
    EXPECT_EQ(w->step(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseStepBroken,
    testing::Values(BrokenCase{"garbage", "kaputt.mdb", nullptr, "Das ist keine Datenbank, nur Text.\n",
                               "Die Datenbank kann nicht gelesen werden"},
                    BrokenCase{"noTables", "leer.sqlite", "PRAGMA user_version = 7;", nullptr,
                               "Die Datenbank enth\xC3\xA4lt keine Tabellen."},
                    BrokenCase{"brokenView", "sicht.db",
                               "CREATE TABLE t(a); CREATE VIEW v AS SELECT a FROM t; DROP TABLE t;", nullptr,
                               "Die Datenbank kann nicht gelesen werden"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DatabaseStepTest, withoutTheReaderTheWizardStaysAtTheSource)
{
    const std::string path = m_dir.file("a.sqlite");
    writeSqlite(path, "CREATE TABLE t(a);");
    // The reader path names no file, so the wizard stays at step 0 after one message with an empty
    // caption.
    auto w = makeWizard(m_dir.file("kein-leser"));
    w->editFilename()->setText(QString::fromStdString(path));
    w->nextButtonClick();
    EXPECT_EQ(w->step(), 0);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("|Database Provider not found.")});
}

TEST_F(DatabaseStepTest, aTableOfMoreThan100ColumnsGives100FieldsAndSaysSo)
{
    // 105 TEXT columns c1 to c105; the single row fills only c1, c2 and c105.
    std::string sql = "CREATE TABLE breit(";
    for (int i = 1; i <= 105; ++i)
        sql += (i > 1 ? ", c" : "c") + std::to_string(i) + " TEXT";
    sql += "); INSERT INTO breit(c1, c2, c105) VALUES('eins', 'zwei', 'letzte');";
    const std::string path = m_dir.file("breit.sqlite");
    writeSqlite(path, sql);
    auto w = openedWizard(path);
    // The fields stop at 100, and the note names the real column count; the import still yields
    // the title "eins" from c1.
    EXPECT_EQ(w->fieldCount(), 100);
    EXPECT_EQ(w->fieldRows()->count(), 100);
    EXPECT_TRUE(w->columnNote()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->columnNote()->text().contains(QStringLiteral("105"))) << w->columnNote()->text().toStdString();
    EXPECT_TRUE(w->nextButton()->isEnabled());
    EXPECT_EQ(importAll(*w), QStringList{QStringLiteral("eins")});
}

TEST_F(DatabaseStepTest, cancellingAnImportAsksWhatToKeep)
{
    const std::string path = m_dir.file("gross.sqlite");
    // 5000 rows, so the import runs over several portions.
    writeSqlite(path, "CREATE TABLE t(Name TEXT, Text TEXT, Wert REAL);" + rowsSql("t", 5000));
    // Runs once answering to discard and once to keep.
    for (bool keep : {false, true}) {
        m_answer = keep;
        m_messages.clear();
        auto w = openedWizard(path);
        // Two clicks lead from step 1 through step 3 to step 4.
        w->nextButtonClick();
        w->nextButtonClick();
        ASSERT_EQ(w->step(), 4);
        // An interval of 0 makes the progress callback run after the first portion.
        w->setEventInterval(0);
        int portions = 0;
        // While the import runs, navigation is disabled and the label counts rows; the cancel is
        // pressed from inside the callback.
        w->onImportProgress = [&] {
            ++portions;
            EXPECT_FALSE(w->nextButton()->isEnabled());
            EXPECT_FALSE(w->prevButton()->isEnabled());
            EXPECT_TRUE(w->progressLabel()->text().startsWith(QStringLiteral("Zeile ")))
                << w->progressLabel()->text().toStdString();
            w->cancelButtonClick();
        };
        w->nextButtonClick();
        // A single portion means the cancel stops the import right after the first one.
        ASSERT_EQ(portions, 1);
        ASSERT_FALSE(m_messages.isEmpty());
        EXPECT_TRUE(m_messages.last().startsWith("?Der Import wurde abgebrochen.")) << m_messages.last().toStdString();
        auto book = w->takeNewBook();
        // Keeping gives a book with some but not all 5000 entries; discarding gives no book and a
        // rejected wizard.
        if (keep) {
            ASSERT_NE(book, nullptr);
            EXPECT_GT(book->entryCount(), 0);
            EXPECT_LT(book->entryCount(), 5000);
        } else {
            EXPECT_EQ(book, nullptr);
            EXPECT_EQ(w->result(), QDialog::Rejected);
        }
    }
}

TEST_F(DatabaseStepTest, savedSettingNamesTableAndFormats)
{
    const std::string path = m_dir.file("laden.sqlite");
    writeSqlite(path, "CREATE TABLE Erste(a TEXT); CREATE TABLE Preise(Name TEXT, Hinweis TEXT, Betrag REAL);" +
                          rowsSql("Preise", 3));
    {
        auto w = openedWizard(path);
        w->listOfTables()->setCurrentRow(1);
        w->fieldRows()->formatBox(3)->setEditText(QStringLiteral("0.00;(0.00)"));
        // Target index 1 is "Text".
        w->fieldRows()->targetBox(3)->setCurrentIndex(1);
        w->saveSettings();
    }
    const std::string ini = test::readFile(m_dir.file("kiv.ini"));
    // The saved section must hold the reader method, the table name and the third column's format
    // and target.
    for (const char *key : {"RowsMethod=ADO", "Table=Preise", "FieldsFormat3=0.00;(0.00)", "FieldsAdd3=1"})
        EXPECT_NE(ini.find(key), std::string::npos) << key << " in\n" << ini;

    auto w = openedWizard(path);
    // A fresh wizard starts on the first table until a setting is loaded.
    EXPECT_EQ(w->listOfTables()->currentItem()->text(), QStringLiteral("Erste"));
    w->loadSettings(QStringLiteral("Preise"));
    EXPECT_EQ(w->listOfTables()->currentItem()->text(), QStringLiteral("Preise"));
    ASSERT_NE(w->fieldRows()->formatBox(3), nullptr);
    EXPECT_EQ(w->fieldRows()->formatBox(3)->currentText(), QStringLiteral("0.00;(0.00)"));
    EXPECT_EQ(w->fieldRows()->targetBox(3)->currentText(), QStringLiteral("Text"));

    // A table the database no longer holds leaves the wizard as it was.
    test::writeFile(m_dir.file("kiv.ini"), "[ImportSettings]\n0=Alt\n[ImportSettings0]\nRowsMethod=ADO\nTable=Kunden\n");
    // The rewritten ini holds a setting "Alt" naming the table Kunden, which this database lacks:
    // a message appears and Preise stays selected.
    w->loadSettings(QStringLiteral("Alt"));
    EXPECT_EQ(m_messages.last(), QStringLiteral("|Table Kunden not found"));
    EXPECT_EQ(w->listOfTables()->currentItem()->text(), QStringLiteral("Preise"));
}

TEST_F(DatabaseStepTest, accessFixtureImportsEveryRow)
{
    // The fixtures directory comes from the build; the test is skipped when the file is absent.
    const std::string path = std::string(KIV_MDB_FIXTURES) + "/testIndexCodesV1997.mdb";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "Access fixture missing: " << path;
    auto w = openedWizard(path);
    // By default 29 tables are listed; Table1 previews 31 rows, and the import brings in all 275.
    EXPECT_EQ(w->listOfTables()->count(), 29);
    const auto row = w->listOfTables()->findItems(QStringLiteral("Table1"), Qt::MatchExactly);
    ASSERT_EQ(row.size(), 1);
    w->listOfTables()->setCurrentItem(row[0]);
    EXPECT_EQ(w->tableGrid()->rowCount(), 31);
    EXPECT_EQ(importAll(*w).size(), 275);
}

} // namespace
