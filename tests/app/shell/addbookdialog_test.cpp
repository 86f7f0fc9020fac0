/*
 * Tests the dialog that adds a book to the lexicon from a typed or chosen source. A local file
 * outside the program folder is copied into it under a free name and loaded. An http or https
 * address makes an empty book to be fetched later. A file already in the library is reported and
 * returned, and unusable sources raise a warning while the dialog stays open. Message boxes and
 * the file chooser are replaced by recording lambdas, and the static run is driven through a
 * zero-delay timer.
 */
#include "app/shell/addbookdialog.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include "support/tempdir.h"
#include "support/casename.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kiv;
using kiv::test::TempDir;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// One recorded message box: its icon, caption and text.
struct Shown {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

// Writes a book with one entry. The ASSERTs here only return from this helper, so a caller goes on
// after a failure, which gtest still counts.
void writeBook(const std::string &path, const std::string &name)
{
    core::Book book;
    book.name = name;
    book.category = "Wissen";
    auto entry = book.makeEntry();
    entry->title = "Herz";
    entry->text = "Ein Organ.";
    ASSERT_TRUE(book.addEntry(std::move(entry)));
    ASSERT_TRUE(book.writeToFile(path));
}

// A program folder, a folder elsewhere, and a dialog whose message boxes are recorded.
class AddBookDialogTest : public testing::Test {
protected:
    AddBookDialogTest()
    {
        // Boxes go to this handler instead of opening, so no test blocks on a modal box and each
        // can count what was shown.
        m_dialog.setMessageBoxHandler([this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
            m_shown.push_back({icon, caption, text});
        });
    }

    void confirm(const QString &source)
    {
        m_dialog.edit1()->setText(source);
        m_dialog.okButton()->click();
    }

    // m_program and m_lexicon come before m_dialog, whose initializer uses both, because members
    // are built in declaration order.
    TempDir m_program;
    TempDir m_elsewhere;
    core::Lexicon m_lexicon;
    app::AddBookDialog m_dialog{m_lexicon, m_program.path()};
    std::vector<Shown> m_shown;
};

TEST_F(AddBookDialogTest, fileFromAnotherFolder_isCopiedUnderUniqueNameAndLoaded)
{
    writeBook(m_elsewhere.file("Medizin.kiv"), "Medizin");
    // Medizin.kiv is already taken in the program folder, so the copy gets the next free name,
    // Medizin1.kiv.
    test::writeFile(m_program.file("Medizin.kiv"), "belegt");
    const std::string before = test::readFile(m_elsewhere.file("Medizin.kiv"));

    // The leading spaces and the trailing newline are trimmed before the path is used.
    confirm(QString::fromStdString("  " + m_elsewhere.file("Medizin.kiv") + "\n"));

    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    const core::AddBookResult &r = m_dialog.addResult();
    ASSERT_EQ(r.kind, core::AddBookResult::Kind::Added);
    ASSERT_EQ(m_lexicon.bookCount(), 1);
    EXPECT_EQ(r.book, m_lexicon.book(0));
    EXPECT_EQ(r.book->fileName, m_program.file("Medizin1.kiv"));
    EXPECT_EQ(r.book->name, "Medizin");
    EXPECT_EQ(r.book->entryCount(), 1);
    // The copy matches the source byte for byte, and the file that took the name keeps its
    // content.
    EXPECT_EQ(test::readFile(m_program.file("Medizin1.kiv")), before);
    EXPECT_EQ(test::readFile(m_elsewhere.file("Medizin.kiv")), before) << "the source is left alone";
    EXPECT_EQ(test::readFile(m_program.file("Medizin.kiv")), "belegt");
    EXPECT_TRUE(m_shown.empty());
}

// An "http://" or "https://" source makes an empty book that the update fetches later.
struct AddressCase {
    const char *what;
    const char *source;
    const char *name;
};

class AddBookAddressTest : public AddBookDialogTest, public testing::WithParamInterface<AddressCase> {};

// The name comes from the address. For example, "Mein Buch_1.kiv?v=2" yields Buch_1, dropping
// "Mein " and the query; an address without ".kiv" yields "internet".
TEST_P(AddBookAddressTest, makesEmptyBookToBeFetched)
{
    confirm(QString::fromLatin1(GetParam().source));
    const core::AddBookResult &r = m_dialog.addResult();
    ASSERT_EQ(r.kind, core::AddBookResult::Kind::Added);
    EXPECT_EQ(r.book->name, GetParam().name);
    // Such a book gets a fixed category, version 0 and mayCopy off, and keeps the address as its
    // update URL.
    EXPECT_EQ(r.book->category, "Zu ladende B\xFC" "cher");
    EXPECT_EQ(r.book->fileName, m_program.file(std::string(GetParam().name) + ".kiv"));
    EXPECT_EQ(r.book->updateUrl, GetParam().source);
    EXPECT_EQ(r.book->version, 0);
    EXPECT_FALSE(r.book->mayCopy);
    EXPECT_EQ(r.book->entryCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(r.book->fileName)) << "nothing is read or written yet";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AddBookAddressTest,
    testing::Values(AddressCase{"bookPath", "http://server.example/buecher/Medizin.kiv", "Medizin"},
                    AddressCase{"noKiv", "http://server.example/buecher/", "internet"},
                    AddressCase{"oddCharacters", "http://h/x/Mein Buch_1.kiv?v=2", "Buch_1"},
                    AddressCase{"https", "https://server.example/buecher/Recht.kiv", "Recht"},
                    AddressCase{"httpsNoKiv", "https://server.example/", "internet"}),
    [](const testing::TestParamInfo<AddressCase> &info) { return std::string(info.param.what); });

// Sources that make no book are reported, and the dialog stays open for a corrected one.
struct RefusedCase {
    const char *what;
    std::string source; // relative to the program folder when not absolute
    const char *message;
};

class AddBookRefusedTest : public AddBookDialogTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(AddBookRefusedTest, reportsAndStaysOpen)
{
    // A folder named like a book file, for the "folder" case.
    std::filesystem::create_directory(m_program.file("Ordner.kiv"));
    // Absolute paths and upper-case schemes pass unchanged, and other sources are taken inside the
    // program folder.
    const std::string source = GetParam().source.starts_with("/") || GetParam().source.starts_with("HTTP")
                                   ? GetParam().source
                                   : m_program.file(GetParam().source);
    confirm(QString::fromStdString(source));
    // A refused source is not accepted, so the dialog stays open for a corrected one.
    EXPECT_NE(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.addResult().kind, core::AddBookResult::Kind::None);
    EXPECT_EQ(m_lexicon.bookCount(), 0);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, QMessageBox::Warning);
    EXPECT_EQ(m_shown[0].caption, QStringLiteral("Buch hinzufügen"));
    EXPECT_TRUE(m_shown[0].text.contains(QString::fromUtf8(GetParam().message))) << m_shown[0].text.toStdString();
    // Even the address-like cases write nothing named Medizin.kiv into the program folder.
    EXPECT_FALSE(std::filesystem::exists(m_program.file("Medizin.kiv")));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AddBookRefusedTest,
    testing::Values(RefusedCase{"capitalSchemeIsAPath", "HTTP://server.example/Medizin.kiv", "nicht gefunden"},
                    RefusedCase{"capitalSecureSchemeIsAPath", "HTTPS://server.example/Medizin.kiv", "nicht gefunden"},
                    RefusedCase{"missingFileInProgramFolder", "Medizin.kiv", "\"Medizin.kiv\" wurde nicht gefunden"},
                    RefusedCase{"folder", "Ordner.kiv", "keine Datei"}),
    [](const testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.what); });

TEST_F(AddBookDialogTest, fileOfTheLibrary_isNotAddedTwice)
{
    writeBook(m_program.file("Medizin.kiv"), "Medizin");
    auto book = std::make_unique<core::Book>(m_program.file("Medizin.kiv"));
    ASSERT_TRUE(book->load());
    core::Book &existing = m_lexicon.addBook(std::move(book));

    // The path of a loaded book yields AlreadyInLibrary with that same book, an information box
    // and acceptance, and adds no second book.
    confirm(QString::fromStdString(m_program.file("Medizin.kiv")));
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.addResult().kind, core::AddBookResult::Kind::AlreadyInLibrary);
    EXPECT_EQ(m_dialog.addResult().book, &existing);
    EXPECT_EQ(m_lexicon.bookCount(), 1);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, QMessageBox::Information);
}

TEST_F(AddBookDialogTest, damagedFile_isAddedAndReported)
{
    writeBook(m_elsewhere.file("Kaputt.kiv"), "Kaputt");
    std::string bytes = test::readFile(m_elsewhere.file("Kaputt.kiv"));
    // Cutting off the last six bytes damages the file. The dialog still adds it, flags it damaged
    // and names the file in a box.
    bytes.resize(bytes.size() - 6);
    test::writeFile(m_elsewhere.file("Kaputt.kiv"), bytes);

    confirm(QString::fromStdString(m_elsewhere.file("Kaputt.kiv")));
    ASSERT_EQ(m_dialog.addResult().kind, core::AddBookResult::Kind::Added);
    EXPECT_TRUE(m_dialog.addResult().book->damaged);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].caption, QStringLiteral("Datei defekt."));
    EXPECT_TRUE(m_shown[0].text.contains(QStringLiteral("Kaputt.kiv")));
}

TEST_F(AddBookDialogTest, okNeedsASource_andBrowseFillsIt)
{
    EXPECT_EQ(m_dialog.windowTitle(), QStringLiteral("Buch hinzufügen"));
    // OK stays disabled while the source is empty or holds only spaces.
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());
    m_dialog.edit1()->setText(QStringLiteral("   "));
    EXPECT_FALSE(m_dialog.okButton()->isEnabled());

    // The chooser can be replaced, so no native dialog opens here; an empty return stands for a
    // cancelled choice.
    m_dialog.setFileChooser([](QWidget *) { return QStringLiteral("/tmp/gewählt.kiv"); });
    m_dialog.browseButton()->click();
    EXPECT_EQ(m_dialog.edit1()->text(), QStringLiteral("/tmp/gewählt.kiv"));
    EXPECT_TRUE(m_dialog.okButton()->isEnabled());

    m_dialog.setFileChooser([](QWidget *) { return QString(); });
    m_dialog.browseButton()->click();
    EXPECT_EQ(m_dialog.edit1()->text(), QStringLiteral("/tmp/gewählt.kiv")) << "a cancelled choice keeps the text";

    m_dialog.cancelButton()->click();
    EXPECT_EQ(m_dialog.result(), QDialog::Rejected);
    EXPECT_EQ(m_dialog.addResult().kind, core::AddBookResult::Kind::None);
    EXPECT_EQ(m_lexicon.bookCount(), 0);
}

} // namespace

namespace {

TEST(AddBookDialogRun, returnsTheBookOnOkAndNothingOnCancel)
{
    TempDir program;
    core::Lexicon lexicon;
    // Queues a one-shot with zero delay that fires only once run's modal loop is going, then fills
    // the edit and clicks OK or Cancel. Its ASSERT only leaves the lambda.
    const auto answer = [](const QString &source, bool ok) {
        QTimer::singleShot(0, [source, ok] {
            // The active modal widget is the dialog that run opened.
            auto *dialog = qobject_cast<app::AddBookDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->edit1()->setText(source);
            (ok ? dialog->okButton() : dialog->cancelButton())->click();
        });
    };

    // Each answer is queued before run, since run blocks until the dialog closes.
    answer(QStringLiteral("http://server.example/Medizin.kiv"), false);
    EXPECT_EQ(app::AddBookDialog::run(nullptr, lexicon, program.path()).kind, core::AddBookResult::Kind::None);
    EXPECT_EQ(lexicon.bookCount(), 0);

    answer(QStringLiteral("http://server.example/Medizin.kiv"), true);
    // OK with an address adds the empty book at slot 0 and returns it.
    const core::AddBookResult r = app::AddBookDialog::run(nullptr, lexicon, program.path());
    EXPECT_EQ(r.kind, core::AddBookResult::Kind::Added);
    EXPECT_EQ(r.book, lexicon.book(0));
}

} // namespace
