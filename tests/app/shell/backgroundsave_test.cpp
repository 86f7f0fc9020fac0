/*
 * Tests that saving through the background saver snapshots each modified book and clears its
 * modified flag at once, then writes on a worker while the window keeps running. The fixture
 * builds a large book and waits for the saver to go idle, pumping events afterwards so that the
 * queued report reaches the window. It also rereads the file from disk to compare what was
 * written. The cases cover the save command, the autosave timer, a target folder that does not
 * exist, and closing while a write is running or after one has failed.
 */
#include "shelltestutil.h"

#include "app/shell/backgroundsaver.h"
#include "app/shell/mainactions.h"

#include <QAction>

using namespace kiv;
using A = core::ActionId;

namespace {

class BackgroundSaveTest : public kiv::test::MainWindowFixture {
protected:
    // A book big enough that writing it takes a noticeable while.
    core::Book &bigBook()
    {
        // Each of the 1500 entries gets 3000 copies of one letter followed by its index, with the
        // letter cycling a to z; entry 27 gets 3000 'b' then "27". The book is written before
        // startWindow so the window loads it.
        std::vector<std::string> titles;
        for (int i = 0; i < 1500; ++i)
            titles.push_back("Eintrag " + std::to_string(i));
        test::writeBook(m_library.file("gross.kiv"), {"Gross", "Test", titles});
        startWindow();
        core::Book &book = *bookNamed("Gross");
        for (int i = 0; i < book.entryCount(); ++i)
            book.entryAt(i)->text = std::string(3000, static_cast<char>('a' + i % 26)) + std::to_string(i);
        // Without this flag the texts set above would not count as a change worth saving.
        book.markModified();
        return book;
    }
    bool saverIdle()
    {
        // waitFor gives false on timeout, and the result is passed on so callers can ASSERT on it.
        const bool idle = test::waitFor([this] { return !m_window->saver()->busy(); });
        QCoreApplication::processEvents(); // the report comes back as a queued call
        return idle;
    }
    std::unique_ptr<core::Book> reread(const std::string &name)
    {
        // A fresh Book loaded from the file, separate from the window's copy, so the checks see
        // only what reached the disk.
        auto book = std::make_unique<core::Book>(m_library.file(name));
        EXPECT_TRUE(book->load());
        return book;
    }
};

} // namespace

// "Speichern" hands the writing to the worker; what the user types meanwhile is kept for the
// next save, not lost and not half written.
TEST_F(BackgroundSaveTest, saveCommandWritesTheSnapshot_andEditsMeanwhileStayModified)
{
    core::Book &book = bigBook();
    m_window->actions()->action(A::FileSaveAll)->trigger();
    // The flag drops when the snapshot is taken, before the worker has written anything.
    EXPECT_FALSE(book.modified) << "counts as saved from the snapshot on";
    const std::string typedMeanwhile = "während des Speicherns getippt";
    book.entryAt(0)->text = typedMeanwhile;
    book.markModified();

    ASSERT_TRUE(saverIdle());
    // gtest builds the message only on failure, so front() is read only when the list is not
    // empty.
    EXPECT_TRUE(m_shown.empty()) << m_shown.front().text.toStdString();
    // The edit made after the snapshot keeps the book modified, so the next save still writes it.
    EXPECT_TRUE(book.modified);
    const std::unique_ptr<core::Book> written = reread("gross.kiv");
    ASSERT_EQ(written->entryCount(), 1500);
    EXPECT_EQ(written->entryAt(0)->text, std::string(3000, 'a') + "0");
    // 1499 % 26 is 17, so this entry is 3000 'r' followed by "1499".
    EXPECT_EQ(written->entryAt(1499)->text, std::string(3000, static_cast<char>('a' + 1499 % 26)) + "1499");

    m_window->autosaveTimerTimer(); // the autosave writes in the background too
    ASSERT_TRUE(saverIdle());
    EXPECT_FALSE(book.modified);
    EXPECT_EQ(reread("gross.kiv")->entryAt(0)->text, typedMeanwhile);
}

TEST_F(BackgroundSaveTest, failureIsShownWhenItComesBack_andTheBookStaysModified)
{
    test::writeBook(m_library.file("a.kiv"), {"A", "Test", {"x"}});
    startWindow();
    core::Book &book = *bookNamed("A");
    // The folder "fehlt" is never created, so the write fails on the worker.
    book.fileName = m_library.file("fehlt/a.kiv");
    book.markModified();
    m_window->fileSaveAllInBackground();
    ASSERT_TRUE(saverIdle());
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(m_shown[0].caption, QStringLiteral("Speichern fehlgeschlagen"));
    // The error text names the failed book in double quotes.
    EXPECT_TRUE(m_shown[0].text.contains(QStringLiteral("\"A\""))) << m_shown[0].text.toStdString();
    EXPECT_TRUE(book.modified);
}

// Closing right after "Speichern" waits for the write, so the file is whole when the program ends.
TEST_F(BackgroundSaveTest, closingWaitsForARunningSave)
{
    core::Book &book = bigBook();
    m_window->fileSaveAllInBackground();
    // close blocks until the running write is finished, so the saver is no longer busy afterwards.
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(m_window->saver()->busy());
    EXPECT_FALSE(book.modified);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(reread("gross.kiv")->entryCount(), 1500);
}

TEST_F(BackgroundSaveTest, closingAfterAFailedBackgroundSaveAsks_andStaysOnNo)
{
    core::Book &book = bigBook();
    book.fileName = m_library.file("fehlt/gross.kiv");
    m_window->fileSaveAllInBackground();
    // Set after the save has started: the question asked on close is answered no.
    m_answerYes = false;
    EXPECT_FALSE(m_window->close()) << "\"Trotzdem beenden?\" answered no";
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(book.modified);
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.back().caption, QStringLiteral("Speichern fehlgeschlagen"));
}
