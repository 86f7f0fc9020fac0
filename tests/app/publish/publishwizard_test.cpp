/*
 * Drives the publish wizard for one book by clicking its buttons and setting its fields, with
 * message boxes collected in messages instead of shown. SetUp writes a book file with version 261
 * into a temporary library and loads it, and every wizard works on that loaded book. Two tests
 * publish to a local FTP server started from a script with a home folder, a user and a password;
 * the others write a file or only walk the steps. After a run, the tests check the step, header,
 * status, the single message and what changed in the book and in the uploaded copy.
 */
#include "app/publish/publishwizard.h"

#include "core/publish/localserver.h"
#include "core/publish/publishtestutil.h"
#include "support/tempdir.h"

#include "core/engine/book.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace kiv::app {
namespace {

using test::TempDir;

// One captured message box: its caption, main text and detail.
struct Shown {
    QString caption;
    QString text;
    QString detail;
};

class PublishWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeVersionedBook(library.file("Garten.kiv"), 261);
        book = test::loadBook(library.file("Garten.kiv"));
    }

    std::unique_ptr<PublishWizard> makeWizard()
    {
        auto w = std::make_unique<PublishWizard>(*book);
        // The icon is dropped; tests compare only caption, text and detail.
        w->setMessageBoxHandler([this](QMessageBox::Icon, const QString &caption, const QString &text,
                                       const QString &detail) { messages.push_back({caption, text, detail}); });
        return w;
    }

    void chooseFtp(PublishWizard &w, const QString &address)
    {
        w.ftpChoice()->click();
        w.addressEdit()->setText(address);
        // addressCheck does what leaving the address field does, including splitting off user and
        // password.
        w.addressCheck(); // leaving the field
    }

    TempDir library;
    std::unique_ptr<core::Book> book;
    std::vector<Shown> messages;
};

TEST_F(PublishWizardTest, opensOnStepOneWithTheProposals)
{
    auto w = makeWizard();
    EXPECT_EQ(w->step(), 1);
    EXPECT_EQ(w->windowTitle(), "Publikations-Assistent");
    EXPECT_EQ(w->header()->text(), "Publikations-Assistent (Schritt 1 von 3)");
    EXPECT_TRUE(w->fileChoice()->isChecked());
    // The proposed target is a publish folder beside the book file, with the same file name.
    EXPECT_EQ(w->fileNameEdit()->text().toStdString(), library.file("publish/Garten.kiv"));
    EXPECT_TRUE(w->nextButton()->isEnabled());
    // Step 1 has no back button.
    EXPECT_TRUE(w->backButton()->isHidden());
    EXPECT_EQ(w->majorSpin()->value(), 1);
    EXPECT_EQ(w->minorSpin()->value(), 6);
    EXPECT_TRUE(w->levelChoice(3)->isChecked());
    EXPECT_TRUE(w->noUpdateChoice()->isChecked());
    EXPECT_FALSE(w->updateAddressEdit()->isEnabled());
    EXPECT_EQ(w->passwordEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(PublishWizardTest, addressCheckMovesUserAndPasswordAndNeedsAllThree)
{
    auto w = makeWizard();
    chooseFtp(*w, "autor:geheim@ftp.example.org:2121/books/");
    EXPECT_TRUE(w->serverGroup()->isVisibleTo(w.get()));
    EXPECT_FALSE(w->fileGroup()->isVisibleTo(w.get()));
    EXPECT_EQ(w->addressPrefix()->text(), "ftp://");
    EXPECT_EQ(w->userEdit()->text(), "autor");
    EXPECT_EQ(w->passwordEdit()->text(), "geheim");
    EXPECT_EQ(w->addressEdit()->text(), "ftp.example.org:2121/books/Garten.kiv");
    // Next needs address, user and password all filled.
    EXPECT_TRUE(w->nextButton()->isEnabled());
    w->passwordEdit()->clear();
    EXPECT_FALSE(w->nextButton()->isEnabled());
}

TEST_F(PublishWizardTest, stepsForwardAndBackWithTheirButtons)
{
    auto w = makeWizard();
    chooseFtp(*w, "autor:geheim@host/");
    w->nextButton()->click();
    EXPECT_EQ(w->step(), 2);
    // The update address is proposed from the server address with its prefix.
    EXPECT_EQ(w->updateAddressEdit()->text(), "ftp://host/Garten.kiv");
    EXPECT_FALSE(w->backButton()->isHidden());
    w->internetUpdateChoice()->click();
    EXPECT_TRUE(w->updateAddressEdit()->isEnabled());
    EXPECT_TRUE(w->minorSpin()->isEnabled());
    w->nextButton()->click();
    EXPECT_EQ(w->step(), 3);
    EXPECT_EQ(w->nextButton()->text(), "Publizieren");
    // Each level shows its own explanation text.
    w->levelChoice(2)->click();
    EXPECT_TRUE(w->levelExplanation()->text().startsWith("Abonenten des Buches k\u00f6nnen es nicht ver\u00e4ndern."));
    // Two back clicks return from step 3 to step 1.
    w->backButton()->click();
    w->backButton()->click();
    EXPECT_EQ(w->step(), 1);
    EXPECT_EQ(w->nextButton()->text(), "Weiter >");
}

TEST_F(PublishWizardTest, publishesToTheFtpServerFromTheWindow)
{
    TempDir ftpHome;
    std::filesystem::create_directories(ftpHome.file("books"));
    // The server runs with this home folder and accepts only this user and password.
    test::LocalServer server("ftpserver.py", {ftpHome.path(), "autor", "geheim"});
    auto w = makeWizard();
    chooseFtp(*w, QString::fromStdString("autor:geheim@" + server.base() + "/books/"));
    w->nextButton()->click();
    w->nextButton()->click();
    // Level 1 makes the uploaded copy unexportable but still changeable.
    w->levelChoice(1)->click();
    w->nextButton()->click();

    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->step(), 4);
    EXPECT_EQ(w->header()->text(), "Publikation l\u00e4uft");
    EXPECT_EQ(w->statusLabel()->text(), "Beendet");
    EXPECT_EQ(w->progressBar()->value(), 100);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Fertig.");
    EXPECT_EQ(messages[0].text, "Buch wurde publiziert");
    auto uploaded = test::loadBook(ftpHome.file("books/Garten.kiv"));
    EXPECT_FALSE(uploaded->mayExport);
    EXPECT_TRUE(uploaded->mayChange);
    // Publishing raises the version by one, from 261 to 262.
    EXPECT_EQ(uploaded->version, 262);
    // The local book becomes the author's copy and records the target it was published to.
    EXPECT_TRUE(book->authorCopy);
    EXPECT_EQ(book->publishTarget, "ftp://" + server.base() + "/books/Garten.kiv");
}

TEST_F(PublishWizardTest, failedLoginSaysSoAndChangesNothing)
{
    TempDir ftpHome;
    test::LocalServer server("ftpserver.py", {ftpHome.path(), "autor", "geheim"});
    auto w = makeWizard();
    // The password does not match the server's.
    chooseFtp(*w, QString::fromStdString("autor:falsch@" + server.base() + "/"));
    w->nextButton()->click();
    w->nextButton()->click();
    w->nextButton()->click();
    EXPECT_EQ(w->statusLabel()->text(), "Abgebrochen");
    ASSERT_EQ(messages.size(), 1u);
    // The failure message comes without a caption but with a detail text.
    EXPECT_EQ(messages[0].caption, "");
    EXPECT_EQ(messages[0].text, "Authentisierung fehlgeschlagen.");
    EXPECT_FALSE(messages[0].detail.isEmpty());
    // A failed login leaves the book as it was loaded.
    EXPECT_FALSE(book->authorCopy);
    EXPECT_FALSE(book->modified);
    EXPECT_EQ(book->version, 261);
}

TEST_F(PublishWizardTest, unwritableFileKeepsTheWizardOnStepThree)
{
    // A plain file named blocker makes blocker/Garten.kiv impossible to create.
    test::writeFile(library.file("blocker"), "x");
    auto w = makeWizard();
    w->fileNameEdit()->setText(QString::fromStdString(library.file("blocker/Garten.kiv")));
    w->nextButton()->click();
    w->nextButton()->click();
    w->nextButton()->click();
    // The wizard stays on step 3 and shows one message.
    EXPECT_EQ(w->step(), 3);
    // Either still open or not accepted counts as not finished.
    EXPECT_TRUE(w->isVisible() || w->result() != QDialog::Accepted);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(book->authorCopy);
    EXPECT_EQ(book->publishTarget, "");
}

TEST_F(PublishWizardTest, fileChoiceWritesTheCopyAndSaysDone)
{
    auto w = makeWizard();
    // With the default file choice and the proposed path, three clicks publish.
    w->nextButton()->click();
    w->nextButton()->click();
    w->nextButton()->click();
    ASSERT_EQ(messages.size(), 1u);
    // Here the caption holds the outcome and the text says "Fertig.", the other way round from the
    // FTP message.
    EXPECT_EQ(messages[0].caption, "Publikationsdatei erstellt");
    EXPECT_EQ(messages[0].text, "Fertig.");
    EXPECT_TRUE(std::filesystem::exists(library.file("publish/Garten.kiv")));
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(PublishWizardTest, browseJoinsTheChosenFolderAndTheBookFileName)
{
    auto w = makeWizard();
    // The chooser replaces the folder dialog and returns a fixed folder.
    w->setFolderChooser([](QWidget *) { return QStringLiteral("/srv/buecher"); });
    w->browseButton()->click();
    // The book's file name is appended to the chosen folder.
    EXPECT_EQ(w->fileNameEdit()->text(), "/srv/buecher/Garten.kiv");
}

} // namespace
} // namespace kiv::app
