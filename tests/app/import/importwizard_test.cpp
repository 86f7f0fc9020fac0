/*
 * Drives the import wizard through its steps by calling its button slots and setting its controls
 * directly. The message, question and name dialogs are replaced by lambdas that log into
 * m_messages and answer from m_answer and m_name. Each test gets a fresh temporary folder holding
 * the settings file and a library of two books; m_books points at "Kunden", which has two entries.
 * Source files are written into that folder before toLastStep, because a missing file keeps the
 * wizard on step 0. Tests then check the step, headings, previews, field rows, the settings file
 * and the books the import produced or changed.
 */
#include "app/import/fieldrows.h"
#include "app/import/importwizard.h"
#include "app/import/textsteps.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include "support/tempdir.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <ostream>

using namespace kiv;
using kiv::test::readFile;
using kiv::test::TempDir;
using kiv::test::writeFile;

namespace {

// A library of two books, a source folder and a wizard whose dialogs answer from the test.
class ImportWizardTest : public testing::Test {
protected:
    ImportWizardTest()
    {
        m_books = addBook("Kunden", {"Alt 1", "Alt 2"});
        // The lowercase name is what the sorting test needs: in plain byte order "Kunden" would
        // come first, so finding "adressen" at index 0 shows that case is ignored.
        addBook("adressen", {});
    }

    core::Book *addBook(const std::string &name, const std::vector<std::string> &titles)
    {
        // The book's file lies in the temporary folder but is never written here; the add test
        // relies on it still being absent after an import.
        auto book = std::make_unique<core::Book>(m_dir.file(name + ".kiv"));
        book->name = name;
        for (const std::string &t : titles) {
            auto e = book->makeEntry();
            e->title = t;
            EXPECT_TRUE(book->addEntry(std::move(e)).ok());
        }
        // Cleared after the entries go in, so a later true value can only come from the wizard.
        book->modified = false;
        return &m_lexicon.addBook(std::move(book));
    }

    std::unique_ptr<app::ImportWizard> makeWizard(core::Book *current = nullptr)
    {
        // The settings file sits in the temporary folder, so every wizard made in one test shares
        // saved settings while separate tests stay apart.
        auto w = std::make_unique<app::ImportWizard>(m_lexicon, current, m_dir.file("kiv.ini"));
        app::ImportWizard::Dialogs d;
        // Each message is logged as caption, bar, text, and each question as a question mark
        // before its text; tests compare against these exact forms.
        d.message = [this](const QString &caption, const QString &text) { m_messages << caption + "|" + text; };
        d.question = [this](const QString &, const QString &text) {
            m_messages << "?" + text;
            return m_answer;
        };
        // The name dialog yields m_name, which stays empty unless a test sets it before saving
        // settings.
        d.askName = [this](const QString &, const QString &) { return m_name; };
        w->setDialogs(d);
        return w;
    }

    // Steps 0 to 4 with a source file, the field rows as the source change left them.
    void toLastStep(app::ImportWizard &w, const std::string &file)
    {
        // Only the file name is set, so mode and field choices made earlier survive, and four Next
        // clicks go from step 0 to step 4.
        w.editFilename()->setText(QString::fromStdString(m_dir.file(file)));
        for (int step = 0; step < 4; ++step) {
            w.nextButtonClick();
            // A failed assertion here returns from this helper only, with the message log shown to
            // explain why the step did not advance.
            ASSERT_EQ(w.step(), step + 1) << m_messages.join("\n").toStdString();
        }
    }

    TempDir m_dir;
    core::Lexicon m_lexicon;
    core::Book *m_books = nullptr;
    QStringList m_messages;
    // By default every question is answered yes.
    bool m_answer = true;
    std::optional<QString> m_name;
};

TEST_F(ImportWizardTest, addOrReplaceModeNeedsABookWhateverTheOrder)
{
    writeFile(m_dir.file("a.csv"), "a;b\n");
    auto w = makeWizard();
    EXPECT_FALSE(w->nextButton()->isEnabled()) << "no file name yet";
    // On step 0 the back button is hidden.
    EXPECT_FALSE(w->prevButton()->isVisible() && w->prevButton()->isVisibleTo(w.get()));
    w->modeAdd()->setChecked(true);
    w->editFilename()->setText(QString::fromStdString(m_dir.file("a.csv")));
    // Choosing the mode before typing the file name must still leave Next disabled while no book
    // is chosen.
    EXPECT_FALSE(w->nextButton()->isEnabled()) << "mode first, then the file name, still needs a book";
    // Clicking Next while it is disabled leaves the wizard on step 0.
    w->nextButtonClick();
    EXPECT_EQ(w->step(), 0);
    // Any book chosen in the add list enables Next.
    w->comboBox3()->setCurrentIndex(1);
    EXPECT_TRUE(w->nextButton()->isEnabled());
    // Replace uses its own list, comboBox4, where nothing is chosen yet because there is no
    // current book, so Next turns off again.
    w->modeReplace()->setChecked(true);
    EXPECT_FALSE(w->nextButton()->isEnabled());
    EXPECT_FALSE(w->comboBox3()->isEnabled());
    EXPECT_TRUE(w->comboBox4()->isEnabled());
    // A new book needs no book choice at all.
    w->modeNew()->setChecked(true);
    EXPECT_TRUE(w->nextButton()->isEnabled());
}

TEST_F(ImportWizardTest, bookListsAreSortedIgnoringCaseAndSelectTheCurrentBook)
{
    // Passing the Kunden book as current makes both lists select it.
    auto w = makeWizard(m_books);
    ASSERT_EQ(w->comboBox3()->count(), 2);
    EXPECT_EQ(w->comboBox3()->itemText(0), QStringLiteral("adressen"));
    EXPECT_EQ(w->comboBox3()->currentText(), QStringLiteral("Kunden"));
    EXPECT_EQ(w->comboBox4()->currentText(), QStringLiteral("Kunden"));
    EXPECT_EQ(w->heading()->text(), QStringLiteral("Import - Assistent"));
}

TEST_F(ImportWizardTest, missingFileDisablesNextAndStays)
{
    auto w = makeWizard();
    w->editFilename()->setText(QString::fromStdString(m_dir.file("fehlt.csv")));
    // The file is checked on Next: the wizard stays, disables Next and shows no message.
    w->nextButtonClick();
    EXPECT_EQ(w->step(), 0);
    EXPECT_FALSE(w->nextButton()->isEnabled());
    EXPECT_TRUE(m_messages.isEmpty());
    // Any edit re-enables Next, although this name does not exist either.
    w->editFilename()->setText(QString::fromStdString(m_dir.file("fehlt.cs")));
    EXPECT_TRUE(w->nextButton()->isEnabled()) << "editing the name enables it again";
}

// One case for the parameterized test: a source file name and whether the wizard should take the
// text path for it.
struct SourceKind {
    const char *file;
    bool text;
};

// Test names in ctest's list show the case, not its bytes.
void PrintTo(const SourceKind &c, std::ostream *os) { *os << c.file; }

class ImportWizardSourceKind : public ImportWizardTest, public testing::WithParamInterface<SourceKind> {};

TEST_P(ImportWizardSourceKind, extensionDecidesThePath)
{
    // The file holds text whatever its extension, so only the name decides the path.
    writeFile(m_dir.file(GetParam().file), "a;b\n");
    auto w = makeWizard();
    // Without a reader a database source stops at once, which tells the two paths apart.
    w->setDatabaseReader(m_dir.file("kein-leser"));
    w->editFilename()->setText(QString::fromStdString(m_dir.file(GetParam().file)));
    w->nextButtonClick();
    // A text source advances to step 1; a database source stays at step 0 with the single provider
    // message.
    if (GetParam().text) {
        EXPECT_EQ(w->step(), 1);
        EXPECT_EQ(w->heading()->text(), QStringLiteral("Import - Assistent (Schritt 1 von 4)"));
    } else {
        EXPECT_EQ(w->step(), 0);
        EXPECT_EQ(m_messages, QStringList{QStringLiteral("|Database Provider not found.")});
    }
}

// Extensions match regardless of case, as x.MDB and x.SQLite3 show, and .kiv or no extension at
// all take the text path.
INSTANTIATE_TEST_SUITE_P(Cases, ImportWizardSourceKind,
                         testing::Values(SourceKind{"x.MDB", false}, SourceKind{"x.mde", false}, SourceKind{"x.sqlite", false},
                                         SourceKind{"x.SQLite3", false}, SourceKind{"x.db", false},
                                         SourceKind{"x.csv", true}, SourceKind{"x.txt", true},
                                         SourceKind{"x.kiv", true}, SourceKind{"x", true}),
                         [](const auto &info) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so each dot becomes an underscore; for example "x.SQLite3"
                             // becomes "x_SQLite3".
                             std::string n = info.param.file;
                             for (char &c : n)
                                 if (c == '.')
                                     c = '_';
                             return n;
                         });

TEST_F(ImportWizardTest, stepsPreviewsAndButtonsFollowTheSource)
{
    // Each line holds one bar and one comma, so both are common to all three lines; the proposal
    // takes the bar, the higher byte value.
    writeFile(m_dir.file("a.csv"), "Name|Ort,x\r\nMeier|Berlin,y\r\nSchulz|Bonn,z\r\n");
    auto w = makeWizard();
    w->editFilename()->setText(QString::fromStdString(m_dir.file("a.csv")));
    w->nextButtonClick();
    ASSERT_EQ(w->step(), 1);
    app::TextSteps *t = w->textSteps();
    EXPECT_TRUE(w->prevButton()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->settingsButton()->isVisibleTo(w.get()));
    EXPECT_EQ(t->previewList1()->count(), 3);
    EXPECT_EQ(t->seperation()->currentText(), QStringLiteral("|")) << "the highest common byte";
    // The record separator field starts disabled.
    EXPECT_FALSE(t->rowSeperation()->isEnabled());
    // Ignoring the first record drops the header line, leaving two preview lines.
    t->recordIgnoreFirst()->setChecked(true);
    EXPECT_EQ(t->previewList1()->count(), 2);
    EXPECT_EQ(t->previewList1()->item(0)->text(), QStringLiteral("Meier|Berlin,y"));

    w->nextButtonClick();
    ASSERT_EQ(w->step(), 2);
    EXPECT_EQ(w->heading()->text(), QStringLiteral("Import - Assistent (Schritt 2 von 4)"));
    ASSERT_EQ(t->previewList2()->topLevelItemCount(), 2);
    // Column 1 is what follows the bar.
    EXPECT_EQ(t->previewList2()->topLevelItem(0)->text(1), QStringLiteral("Berlin,y"));
    // Changing the edit text alone, without confirming it, must split the preview anew on the
    // comma.
    t->seperation()->setEditText(QStringLiteral(","));
    EXPECT_EQ(t->previewList2()->topLevelItem(0)->text(0), QStringLiteral("Meier|Berlin")) << "one keystroke refreshes";
    t->colsFixed()->setChecked(true);
    // widthBox(1) is the first column's width; three characters cut the first record to "Mei".
    t->widthBox(1)->setValue(3);
    EXPECT_EQ(t->previewList2()->topLevelItem(0)->text(0), QStringLiteral("Mei"));
    t->seperation()->setEditText(QStringLiteral("|"));
    EXPECT_TRUE(t->colsSeperated()->isChecked()) << "typing a separator means separated fields";
    EXPECT_EQ(t->previewList2()->topLevelItem(0)->text(0), QStringLiteral("Meier"));
    t->widthBox(1)->setValue(2);
    EXPECT_TRUE(t->colsFixed()->isChecked()) << "typing a width means fixed widths";
    EXPECT_EQ(t->previewList2()->topLevelItem(0)->text(0), QStringLiteral("Me"));

    w->nextButtonClick();
    EXPECT_EQ(w->heading()->text(), QStringLiteral("Import - Assistent (Schritt 3 von 4)"));
    // Step 4 is the last; its Next button becomes OK.
    w->nextButtonClick();
    EXPECT_EQ(w->heading()->text(), QStringLiteral("Import - Assistent (letzter Schritt)"));
    EXPECT_EQ(w->nextButton()->text(), QStringLiteral("OK"));
    // Two back clicks from step 4 end on step 2, one step each, and the button text returns.
    w->prevButtonClick();
    w->prevButtonClick();
    EXPECT_EQ(w->step(), 2) << "back from 3 to 2 for a text source";
    EXPECT_EQ(w->nextButton()->text(), QStringLiteral("Weiter >"));
}

TEST_F(ImportWizardTest, fieldsQuotedOverSeveralLinesAreProposedWithTheirQuotes)
{
    // The second record's text field holds a blank line inside quotes, so the file has five lines
    // but only three records, counting the header.
    writeFile(m_dir.file("a.csv"), "Titel;Text\r\n\"Eins\";\"Erster Absatz.\r\n\r\nZweiter Absatz.\"\r\n"
                                   "\"Zwei\";\"Kurz\"\r\n");
    auto w = makeWizard();
    w->editFilename()->setText(QString::fromStdString(m_dir.file("a.csv")));
    w->nextButtonClick();
    ASSERT_EQ(w->step(), 1);
    app::TextSteps *t = w->textSteps();
    // Separated fields, the semicolon and quote handling are all proposed from the content.
    EXPECT_TRUE(t->colsSeperated()->isChecked());
    EXPECT_EQ(t->seperation()->currentText(), QStringLiteral(";"));
    EXPECT_TRUE(t->quotes()->isChecked());
    EXPECT_EQ(t->previewList1()->count(), 3) << "three records, not five lines";
}

TEST_F(ImportWizardTest, sourceChangeResetsTheRowsToTitle)
{
    writeFile(m_dir.file("a.csv"), "a;b\n");
    auto w = makeWizard();
    toLastStep(*w, "a.csv");
    app::FieldRows *rows = w->fieldRows();
    // The last step shows five field rows, although the source has only two columns.
    ASSERT_EQ(rows->count(), 5);
    rows->targetBox(2)->setCurrentIndex(1);
    rows->conditionEdit(1)->setText(QStringLiteral("x"));
    // Toggling the header option counts as a source change, which resets every row's target to
    // Titel and clears its condition.
    w->textSteps()->recordIgnoreFirst()->setChecked(true);
    EXPECT_EQ(rows->targetBox(2)->currentText(), QStringLiteral("Titel"));
    EXPECT_TRUE(rows->conditionEdit(1)->text().isEmpty());
}

TEST_F(ImportWizardTest, newBookImportComposesEntriesAndLeavesTheLibraryAlone)
{
    // Three columns; the third row's condition will keep only an exact "Berlin", and the lowercase
    // second record shows that the match is case-sensitive.
    writeFile(m_dir.file("a.csv"), "Name;Tel;Ort\r\nMeier;0815;Berlin\r\nSchulz;;berlin\r\nLang;42;Berlin\r\n");
    auto w = makeWizard();
    toLastStep(*w, "a.csv");
    w->textSteps()->recordIgnoreFirst()->setChecked(true);
    // Conditions apply only with this option checked.
    w->conditionRecords()->setChecked(true);
    app::FieldRows *rows = w->fieldRows();
    rows->conditionEdit(3)->setText(QStringLiteral("Berlin"));
    // Target index 1 is Text; rows given index 2 reach neither title nor text in the results
    // below.
    rows->targetBox(2)->setCurrentIndex(1);
    rows->prefixEdit(2)->setText(QStringLiteral("Tel.: "));
    for (int n = 3; n <= 5; ++n)
        rows->targetBox(n)->setCurrentIndex(2);
    // On the last step Next runs the import and closes the dialog as accepted.
    w->nextButtonClick();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // takeNewBook hands over ownership of the new book; the wizard adds nothing to the lexicon.
    std::unique_ptr<core::Book> book = w->takeNewBook();
    ASSERT_TRUE(book);
    // Two of the three data records pass the condition: the first and the third.
    ASSERT_EQ(book->entryCount(), 2);
    EXPECT_EQ(book->entryAt(0)->title, "Meier");
    // The prefix comes before the field text, and "<BR>" follows it.
    EXPECT_EQ(book->entryAt(0)->text, "Tel.: 0815<BR>");
    EXPECT_EQ(book->entryAt(1)->title, "Lang");
    EXPECT_EQ(book->name, "importiertes Buch");
    EXPECT_EQ(book->category, "Import");
    EXPECT_EQ(m_lexicon.bookCount(), 2) << "the caller adds the book after the book dialog";
    // No existing book was changed.
    EXPECT_EQ(w->changedBook(), nullptr);
}

TEST_F(ImportWizardTest, addAndReplaceChangeTheChosenBookOnlyInMemory)
{
    writeFile(m_dir.file("a.csv"), "Neu\n");
    {
        auto w = makeWizard(m_books);
        w->modeAdd()->setChecked(true);
        toLastStep(*w, "a.csv");
        w->nextButtonClick();
        // changedBook names the book that was added to.
        EXPECT_EQ(w->changedBook(), m_books);
    }
    // The source line becomes the third entry; its title is the first field followed by one space
    // for each of the four empty rows.
    ASSERT_EQ(m_books->entryCount(), 3);
    EXPECT_EQ(m_books->entryAt(2)->title, "Neu    ") << "all five fields go to the title";
    EXPECT_TRUE(m_books->modified);
    EXPECT_FALSE(std::filesystem::exists(m_books->fileName)) << "written by the next save, not by the import";

    // An empty source tests replace with nothing to import.
    writeFile(m_dir.file("leer.csv"), "");
    // Reset so that the check below sees only this run.
    m_books->modified = false;
    auto w = makeWizard(m_books);
    w->modeReplace()->setChecked(true);
    toLastStep(*w, "leer.csv");
    w->nextButtonClick();
    EXPECT_TRUE(m_books->modified);
    // Replace marks the old entries deleted instead of removing them, so all of them are still
    // counted.
    for (int i = 0; i < m_books->entryCount(); ++i)
        EXPECT_TRUE(m_books->entryAt(i)->deleted);
}

TEST_F(ImportWizardTest, cancellingARunningImportAsksWhatToKeep)
{
    std::string text;
    // Enough records that cancelling after the first portion leaves some of them unread.
    for (int i = 0; i < 60000; ++i)
        text += "Eintrag " + std::to_string(i) + ";Text\n";
    writeFile(m_dir.file("gross.csv"), text);
    // Both answers run against the same book; the refusing run comes first and leaves the count as
    // it was.
    for (bool keep : {false, true}) {
        m_answer = keep;
        const int before = m_books->entryCount();
        auto w = makeWizard(m_books);
        w->modeAdd()->setChecked(true);
        toLastStep(*w, "gross.csv");
        // With an interval of 0 the progress callback is reached during the first run, as the
        // count of one shows.
        w->setEventInterval(0);
        int portions = 0;
        w->onImportProgress = [&] {
            ++portions;
            // Step 5 is the running import.
            EXPECT_EQ(w->step(), 5);
            EXPECT_FALSE(w->nextButton()->isEnabled());
            EXPECT_TRUE(w->cancelButton()->isEnabled());
            // Cancelling from inside the callback makes the wizard ask whether to keep what was
            // read.
            w->cancelButtonClick();
        };
        w->nextButtonClick();
        ASSERT_EQ(portions, 1) << "events are handled between portions";
        ASSERT_FALSE(m_messages.isEmpty());
        // m_messages also holds the messages of the earlier run, so only the last entry is
        // checked.
        EXPECT_TRUE(m_messages.last().startsWith("?Der Import wurde abgebrochen.")) << m_messages.last().toStdString();
        if (keep) {
            // When kept, some but not all 60000 records were added and the dialog is accepted.
            EXPECT_GT(m_books->entryCount(), before);
            EXPECT_LT(m_books->entryCount(), before + 60000);
            EXPECT_EQ(w->result(), QDialog::Accepted);
        } else {
            // When refused, the entry count is restored and the dialog is rejected.
            EXPECT_EQ(m_books->entryCount(), before);
            EXPECT_EQ(w->result(), QDialog::Rejected);
            EXPECT_EQ(w->changedBook(), nullptr);
        }
    }
}

TEST_F(ImportWizardTest, fullBookSaysHowManyRecordsWereLeftOut)
{
    std::string text;
    // Kunden already holds two entries, so 65535 more records overfill it.
    for (int i = 0; i < 65535; ++i)
        text += "x\n";
    writeFile(m_dir.file("voll.csv"), text);
    auto w = makeWizard(m_books);
    w->modeAdd()->setChecked(true);
    toLastStep(*w, "voll.csv");
    w->nextButtonClick();
    // The book stops at 65535 entries, so 2 + 65535 - 65535 = 2 records are left out, the count
    // the single message must name.
    EXPECT_EQ(m_books->entryCount(), 65535);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("2 Datens\u00e4tze wurden nicht importiert"))) << m_messages[0].toStdString();
}

TEST_F(ImportWizardTest, savedSettingComesBackIntoTheControls)
{
    writeFile(m_dir.file("a.csv"), "a;b\n");
    auto w = makeWizard();
    toLastStep(*w, "a.csv");
    app::TextSteps *t = w->textSteps();
    // Each control set here gets a non-default value, so the reload below can only match if it was
    // saved.
    t->recordKeyWord()->setChecked(true);
    t->rowSeperation()->setText(QStringLiteral("$0C"));
    t->colsFixed()->setChecked(true);
    // A negative width is accepted and saved as it is.
    t->widthBox(2)->setValue(-2);
    t->quotes()->setChecked(true);
    w->fieldRows()->targetBox(1)->setCurrentIndex(1);
    w->fieldRows()->prefixEdit(1)->setText(QStringLiteral("Nr. "));
    w->conditionRecords()->setChecked(true);
    w->fieldRows()->conditionEdit(4)->setText(QStringLiteral("M\u00fcnchen"));
    // The name dialog returns this name, ampersand included.
    m_name = QStringLiteral("Monatlich & mehr");
    w->saveSettings();
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("\n").toStdString();
    // The condition of row 4 is stored under SelectValue4 as one byte per character, not as UTF-8.
    EXPECT_NE(readFile(m_dir.file("kiv.ini")).find("SelectValue4=M\xFCnchen"), std::string::npos);

    // A second wizard reads the same settings file.
    auto other = makeWizard();
    toLastStep(*other, "a.csv");
    EXPECT_EQ(other->settingsMenuItems(), QStringList{QStringLiteral("Monatlich & mehr")});
    // The name is matched regardless of case.
    other->loadSettings(QStringLiteral("MONATLICH & MEHR"));
    app::TextSteps *o = other->textSteps();
    EXPECT_TRUE(o->recordKeyWord()->isChecked());
    EXPECT_EQ(o->rowSeperation()->text(), QStringLiteral("$0C"));
    EXPECT_TRUE(o->colsFixed()->isChecked());
    EXPECT_EQ(o->widthBox(2)->value(), -2);
    EXPECT_TRUE(o->quotes()->isChecked());
    EXPECT_TRUE(other->conditionRecords()->isChecked());
    EXPECT_EQ(other->fieldRows()->conditionEdit(4)->text(), QStringLiteral("M\u00fcnchen"));
    EXPECT_EQ(other->fieldRows()->targetBox(1)->currentText(), QStringLiteral("Text"));
    // The trailing space of the saved prefix does not come back.
    EXPECT_EQ(other->fieldRows()->prefixEdit(1)->text(), QStringLiteral("Nr."));
    // Rows that were not set keep Titel.
    EXPECT_EQ(other->fieldRows()->targetBox(2)->currentText(), QStringLiteral("Titel"));
}

TEST_F(ImportWizardTest, brokenOrForeignSettingsGiveMessagesNotCrashes)
{
    writeFile(m_dir.file("a.csv"), "a;b\n");
    // Setting 0 names a database table; setting 1 has an empty name.
    writeFile(m_dir.file("kiv.ini"),
              "[ImportSettings]\n0=Tabelle\n1=\n[ImportSettings0]\nRowsMethod=ADO\nTable=Kunden\n");
    auto w = makeWizard();
    toLastStep(*w, "a.csv");
    EXPECT_EQ(w->settingsMenuItems(), QStringList{QStringLiteral("Tabelle")}) << "a nameless setting is not offered";
    // The menu is filled when it is about to show.
    emit w->settingsMenu()->aboutToShow();
    const QList<QAction *> actions = w->settingsMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Speichern"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Tabelle"));
    // The nameless setting appears as a disabled placeholder carrying its number.
    EXPECT_EQ(actions[3]->text(), QStringLiteral("(Einstellung 1 hat keine Bezeichnung)"));
    EXPECT_FALSE(actions[3]->isEnabled());
    // This change is made before loading, so the failed load can be seen to leave it alone.
    w->fieldRows()->targetBox(1)->setCurrentIndex(1);
    w->loadSettings(QStringLiteral("Tabelle"));
    ASSERT_EQ(m_messages.size(), 1);
    // The table is looked up and not found, so the load stops with this message.
    EXPECT_EQ(m_messages[0], QStringLiteral("|Table Kunden not found"));
    EXPECT_EQ(w->fieldRows()->targetBox(1)->currentText(), QStringLiteral("Text")) << "the wizard stays as it was";

    m_messages.clear();
    // A key that is not a number; the list is read anew from the file on each call.
    writeFile(m_dir.file("kiv.ini"), "[ImportSettings]\nabc=Kaputt\n");
    EXPECT_TRUE(w->settingsMenuItems().isEmpty());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("keine Zahl"))) << m_messages[0].toStdString();
}

TEST_F(ImportWizardTest, unwritableSettingsFileIsReportedAndTheImportStillRuns)
{
    writeFile(m_dir.file("a.csv"), "a;b\n");
    // A folder at the settings file's path makes writing it fail.
    ASSERT_EQ(::mkdir(m_dir.file("kiv.ini").c_str(), 0700), 0);
    auto w = makeWizard();
    toLastStep(*w, "a.csv");
    m_name = QStringLiteral("X");
    w->saveSettings();
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("nicht gespeichert"))) << m_messages[0].toStdString();
    w->nextButtonClick();
    // The import itself does not depend on the settings file.
    ASSERT_TRUE(w->takeNewBook());
}

TEST_F(ImportWizardTest, cancellingTheConversionOfABigUtf8FileImportsNothing)
{
    // The file starts with a UTF-8 byte order mark, so the import first converts it, and that
    // conversion reports progress.
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 20000; ++i)
        text += "K\xC3\xB6ln " + std::to_string(i) + ";x\n";
    writeFile(m_dir.file("u.csv"), text);
    const int before = m_books->entryCount();
    auto w = makeWizard(m_books);
    w->modeAdd()->setChecked(true);
    toLastStep(*w, "u.csv");
    w->setEventInterval(0);
    int calls = 0;
    w->onImportProgress = [&] {
        ++calls;
        EXPECT_EQ(w->step(), 5);
        // The label shows the conversion phase.
        EXPECT_TRUE(w->progressLabel()->text().contains(QStringLiteral("umgewandelt")));
        w->cancelButtonClick();
    };
    w->nextButtonClick();
    EXPECT_EQ(calls, 1);
    // Cancelling during the conversion rejects at once, with nothing read.
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(m_books->entryCount(), before);
    EXPECT_TRUE(m_messages.isEmpty()) << "nothing was read, so there is nothing to ask";
}

TEST_F(ImportWizardTest, charactersWithoutAnsiFormAreCounted)
{
    // The byte order mark makes the source UTF-8; the only character of the second field has no
    // Windows-1252 form.
    writeFile(m_dir.file("u.csv"), "\xEF\xBB\xBFK\xC3\xB6ln;\xE2\x86\x92\nUlm;x\n");
    auto w = makeWizard();
    toLastStep(*w, "u.csv");
    EXPECT_TRUE(w->textSteps()->charsetInfo()->text().contains(QStringLiteral("UTF-8")));
    w->nextButtonClick();
    ASSERT_EQ(m_messages.size(), 1);
    // The message counts that character once.
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("1 Zeichen ohne Windows-1252-Form"))) << m_messages[0].toStdString();
    auto book = w->takeNewBook();
    ASSERT_TRUE(book);
    // That character becomes a question mark, joined to the first field by a space, and three more
    // spaces stand for the three empty rows.
    EXPECT_EQ(book->entryAt(0)->title, "K\xF6ln ?   ");
}

} // namespace
