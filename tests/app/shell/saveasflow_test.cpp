/*
 * Tests the save-as and help-export flows against a fake UI whose callbacks answer the file and
 * separator dialogs from fields and record every message. The fixture book has one saved entry and
 * one unsaved entry, so it starts each test modified and differs from its own file. The chosen
 * name's extension picks the format: .kiv writes a book copy, .csv writes quoted CSV, and any
 * other extension writes text with the dialog's separator. A name with no extension takes its
 * extension from the chosen filter. Books with mayExport false are refused by both flows, and help
 * export also refuses an unsaved book.
 */
#include "app/shell/saveasflow.h"

#include "core/engine/book.h"
#include "core/shell/helpsourcewriter.h"

#include "support/tempdir.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace kiv;
using kiv::test::readFile;
using kiv::test::TempDir;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// One recorded showMessage call.
struct Message {
    bool error = false;
    QString caption;
    QString text;
};

// The dialogs of the flow, answered from fields and recorded.
struct FakeUi {
    // Empty means the file dialog was cancelled, which is the default, so a test that never calls
    // choose stops after the dialog.
    std::optional<app::SaveAsUi::Choice> choice;
    // Nullopt stands for a cancelled separator dialog.
    std::optional<std::string> separator = ";";
    int fileDialogs = 0;
    int separatorDialogs = 0;
    QString title, folder;
    QStringList filters;
    std::vector<Message> messages;

    // The lambdas capture this, so the FakeUi must outlive every use of the SaveAsUi it returns;
    // the fixture member keeps it alive for the whole test.
    app::SaveAsUi ui()
    {
        app::SaveAsUi ui;
        ui.askFileName = [this](QWidget *, const QString &t, const QString &f, const QStringList &fl) {
            ++fileDialogs;
            title = t;
            folder = f;
            filters = fl;
            return choice;
        };
        ui.askSeparator = [this](QWidget *) {
            ++separatorDialogs;
            return separator;
        };
        ui.showMessage = [this](QWidget *, bool error, const QString &caption, const QString &text) {
            messages.push_back({error, caption, text});
        };
        return ui;
    }
};

class SaveAsFlowTest : public ::testing::Test {
protected:
    SaveAsFlowTest()
    {
        m_book.fileName = m_dir.file("Eigen.kiv");
        m_book.name = "Eigen";
        addEntry("A", "x");
        EXPECT_TRUE(m_book.save().ok());
        // Adding B after the save leaves the book modified, with only A on disk.
        addEntry("B", "<B>y</B>"); // not saved yet
    }

    void addEntry(const std::string &title, const std::string &text)
    {
        auto entry = m_book.makeEntry();
        entry->title = title;
        entry->text = text;
        EXPECT_TRUE(m_book.addEntry(std::move(entry)).ok());
    }

    void choose(const std::string &name, int filter)
    {
        // The filter is the index into the three offered filters: 0 for book, 1 for .txt, 2 for
        // .csv.
        m_fake.choice = app::SaveAsUi::Choice{QString::fromStdString(m_dir.file(name)), filter};
    }

    TempDir m_dir;
    core::Book m_book;
    FakeUi m_fake;
};

TEST_F(SaveAsFlowTest, saveDialogOffersTheThreeFiltersInTheBooksFolder)
{
    app::fileSaveAs(nullptr, m_book, m_fake.ui());
    EXPECT_EQ(m_fake.fileDialogs, 1);
    EXPECT_EQ(m_fake.title, "Buch speichern");
    // The dialog gets the book's folder without the last character of m_dir.path().
    EXPECT_EQ(m_fake.folder, QString::fromStdString(m_dir.path()).chopped(1));
    EXPECT_EQ(m_fake.filters,
              (QStringList{"KiV! Datenbank (*.kiv)", "Textdatei (*.txt)", "Textdatei (*.csv)"}));
    // Cancelled: nothing else happens.
    EXPECT_EQ(m_fake.separatorDialogs, 0);
    EXPECT_TRUE(m_fake.messages.empty());
    // Only Eigen.kiv is in the folder, so the cancelled dialog wrote nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), {}), 1);
}

TEST_F(SaveAsFlowTest, kivNameWritesACopyWithoutAskingForASeparator)
{
    const std::string own = readFile(m_book.fileName);
    // "Kopie" with filter 0 takes the .kiv extension from the filter.
    choose("Kopie", 0);
    app::fileSaveAs(nullptr, m_book, m_fake.ui());
    EXPECT_EQ(m_fake.separatorDialogs, 0);
    ASSERT_EQ(m_fake.messages.size(), 1u);
    EXPECT_FALSE(m_fake.messages[0].error);
    EXPECT_EQ(m_fake.messages[0].text, QString::fromStdString("Das Buch \"Eigen\" wurde als Buchdatei gespeichert:\n" +
                                                              m_dir.file("Kopie.kiv")));
    core::Book copy(m_dir.file("Kopie.kiv"));
    ASSERT_TRUE(copy.load().ok());
    EXPECT_EQ(copy.entryCount(), 2);
    // The copy holds both entries, but the book's own file and its modified flag are left alone.
    EXPECT_EQ(readFile(m_book.fileName), own);
    EXPECT_TRUE(m_book.modified) << "the book's own file still lacks the change";
}

struct TextCase {
    const char *name;
    const char *typed;
    int filter;
    const char *file;
};

class SaveAsFlowTextTest : public SaveAsFlowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SaveAsFlowTextTest, otherNamesExportTextWithTheSeparatorOfTheDialog)
{
    choose(GetParam().typed, GetParam().filter);
    m_fake.separator = "\xA7";
    app::fileSaveAs(nullptr, m_book, m_fake.ui());
    EXPECT_EQ(m_fake.separatorDialogs, 1);
    // Each entry becomes title, separator, text and CRLF. The separator byte from the dialog is
    // written as given.
    EXPECT_EQ(readFile(m_dir.file(GetParam().file)), "A\xA7x\r\nB\xA7<B>y</B>\r\n");
    // The message names the file the dialog's extension made.
    ASSERT_EQ(m_fake.messages.size(), 1u);
    EXPECT_FALSE(m_fake.messages[0].error);
    EXPECT_TRUE(m_fake.messages[0].text.endsWith(":\n" + QString::fromStdString(m_dir.file(GetParam().file))))
        << m_fake.messages[0].text.toStdString();
}

// The lambda names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, SaveAsFlowTextTest,
                         ::testing::Values(TextCase{"txtFilter", "Kopie", 1, "Kopie.txt"},
                                           TextCase{"csvFilter", "Kopie", 2, "Kopie.csv"},
                                           // The name decides, not the filter.
                                           TextCase{"txtNameWithBookFilter", "Kopie.txt", 0, "Kopie.txt"},
                                           TextCase{"otherExtension", "Kopie.dat", 0, "Kopie.dat"}),
                         [](const auto &info) { return std::string(info.param.name); });

// A spreadsheet must get one row per entry and every umlaut back.
TEST_F(SaveAsFlowTest, csvNameWritesQuotedCsvAndSaysSo)
{
    // The text holds the separator, quotes and a CRLF. It is therefore written inside quotes, with
    // each inner quote doubled, while the plain title stays unquoted.
    addEntry("\xC4pfel", "rot; \"s\xFC\xDF\"<BR>\r\ngr\xFCn");
    choose("Obst.csv", 0);
    app::fileSaveAs(nullptr, m_book, m_fake.ui());
    EXPECT_EQ(readFile(m_dir.file("Obst.csv")),
              "A;x\r\nB;<B>y</B>\r\n\xC4pfel;\"rot; \"\"s\xFC\xDF\"\"<BR>\r\ngr\xFCn\"\r\n");
    ASSERT_EQ(m_fake.messages.size(), 1u);
    EXPECT_TRUE(m_fake.messages[0].text.contains("als CSV-Datei"));
}

TEST_F(SaveAsFlowTest, cancelledSeparatorWritesNothingAndFailuresAreShown)
{
    choose("Kopie.txt", 1);
    // Cancelling the separator dialog ends the flow with no file and no message.
    m_fake.separator.reset();
    app::fileSaveAs(nullptr, m_book, m_fake.ui());
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("Kopie.txt")));
    EXPECT_TRUE(m_fake.messages.empty());

    // A missing folder makes both the book copy and the text export fail, each with one error
    // captioned "Speichern unter".
    for (const char *name : {"fehlt/Kopie.kiv", "fehlt/Kopie.txt"}) {
        m_fake.messages.clear();
        m_fake.separator = ";";
        choose(name, 0);
        app::fileSaveAs(nullptr, m_book, m_fake.ui());
        ASSERT_EQ(m_fake.messages.size(), 1u) << name;
        EXPECT_TRUE(m_fake.messages[0].error);
        EXPECT_EQ(m_fake.messages[0].caption, "Speichern unter");
        EXPECT_TRUE(m_fake.messages[0].text.contains("Kopie")) << m_fake.messages[0].text.toStdString();
    }
}

TEST_F(SaveAsFlowTest, protectedBookIsNeitherSavedAsNorExported)
{
    // The book is saved with mayExport false, so both flows refuse before any file dialog is
    // shown.
    m_book.mayExport = false;
    ASSERT_TRUE(m_book.save().ok());
    choose("Kopie", 1);
    app::fileSaveAs(nullptr, m_book, m_fake.ui());
    EXPECT_FALSE(app::fileExportHelp(nullptr, m_book, m_fake.ui()));
    EXPECT_EQ(m_fake.fileDialogs, 0);
    ASSERT_EQ(m_fake.messages.size(), 2u);
    EXPECT_TRUE(m_fake.messages[0].error);
    EXPECT_EQ(m_fake.messages[1].text, "Das Buch \"Eigen\" darf nicht exportiert werden.");
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("helpEigen.kiv.rtf")));
}

TEST_F(SaveAsFlowTest, helpExportWritesOnlyASavedBook)
{
    // The fixture book is still modified, so the export is refused with a non-error message and no
    // file.
    EXPECT_FALSE(app::fileExportHelp(nullptr, m_book, m_fake.ui()));
    ASSERT_EQ(m_fake.messages.size(), 1u);
    EXPECT_FALSE(m_fake.messages[0].error);
    EXPECT_TRUE(m_fake.messages[0].text.contains("nicht gespeichert"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("helpEigen.kiv.rtf")));

    ASSERT_TRUE(m_book.save().ok());
    m_fake.messages.clear();
    const auto path = app::fileExportHelp(nullptr, m_book, m_fake.ui());
    ASSERT_TRUE(path);
    // The help source goes beside the book, named "help" plus the book's file name plus ".rtf",
    // and its content equals core::helpSource.
    EXPECT_EQ(*path, m_dir.file("helpEigen.kiv.rtf"));
    EXPECT_EQ(readFile(*path), core::helpSource(m_book));
    ASSERT_EQ(m_fake.messages.size(), 1u);
    EXPECT_FALSE(m_fake.messages[0].error);
    EXPECT_TRUE(m_fake.messages[0].text.contains("helpEigen.kiv.rtf"));

    // A folder where the file goes: the write fails and says so.
    std::filesystem::remove(*path);
    // A directory now occupies the target path, so writing the file fails.
    std::filesystem::create_directory(*path);
    m_fake.messages.clear();
    EXPECT_FALSE(app::fileExportHelp(nullptr, m_book, m_fake.ui()));
    ASSERT_EQ(m_fake.messages.size(), 1u);
    EXPECT_TRUE(m_fake.messages[0].error);
    EXPECT_EQ(m_fake.messages[0].caption, "Hilfe-Quelltext exportieren");
}

} // namespace
