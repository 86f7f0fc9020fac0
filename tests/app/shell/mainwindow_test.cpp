/*
 * Tests the main window through a fixture that starts it on a temporary library folder and a
 * temporary settings folder. The fixture records each message box in m_shown and takes the answer
 * to yes/no questions from m_answerYes. The tests cover the first start's defaults, how the
 * library pane groups and sorts books, damaged and unreadable book files, and the empty-folder
 * hint. They also cover what closing writes: edited text and books first, then the settings. One
 * test checks the QSettings-backed store on its own, without a window.
 */
#include "shelltestutil.h"

#include "app/bookview/lexiconframe.h"
#include "app/shell/librarypane.h"
#include "app/shell/mainactions.h"
#include "app/shell/qtcodec.h"
#include "app/shell/startframe.h"
#include "core/shell/memorysettingsstore.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include <sys/stat.h>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolBox>

using namespace kiv;
using kiv::test::BookFields;
using kiv::test::TempDir;

namespace {

// Big enough that the first block of records survives the cut, so the book keeps its name.
void writeDamagedBook(const std::string &path, const std::string &name)
{
    // Thirty entries of 3000 bytes each give a file of roughly 90 KB, so cutting 40 bytes from the
    // end damages only the tail.
    core::Book book;
    book.name = name;
    book.category = "Kaputt";
    for (int i = 0; i < 30; ++i) {
        auto e = book.makeEntry();
        e->title = "Eintrag " + std::to_string(i);
        e->text = std::string(3000, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(book.addEntry(std::move(e)));
    }
    ASSERT_TRUE(book.writeToFile(path));
    // Truncating the last 40 bytes makes loading report the book as damaged while the earlier
    // records stay readable.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 40);
}

// Collects the tool box page captions in index order, so a test can compare the whole group list
// in one expectation.
std::vector<QString> groupCaptions(const QToolBox &bar)
{
    std::vector<QString> out;
    for (int i = 0; i < bar.count(); ++i)
        out.push_back(bar.itemText(i));
    return out;
}

// Gives these tests their own suite name; the fixture supplies startWindow, m_library,
// m_settingsDir, m_shown, m_answerYes and m_window.
class MainWindowTest : public kiv::test::MainWindowFixture {};

} // namespace

TEST_F(MainWindowTest, firstRun_showsStartFrameWithDefaults_andLoadsOnlyOnce)
{
    test::writeBook(m_library.file("a.kiv"), {"Adressen", "Privat", {"Anna"}});
    app::MainWindow &window = startWindow();
    // With one book and no stored settings, the window opens on the start frame with the default
    // toolbar, pane width, font size and autosave. The autosave interval is 10 × 60000 ms = 600000
    // ms, which is ten minutes.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("KiV !"));
    EXPECT_EQ(window.clientPages()->currentWidget(), window.startFrame());
    EXPECT_TRUE(window.toolBar()->isVisible());
    EXPECT_EQ(window.toolBar()->iconSize(), QSize(24, 24));
    EXPECT_EQ(window.toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(window.libraryPane()->width(), 140);
    EXPECT_EQ(window.fontSize(), 3);
    EXPECT_TRUE(window.autoSaveRunning());
    EXPECT_EQ(window.autoSaveTimer().interval(), 10 * 60000);
    // Refreshed when the window shows, and after every key released in it.
    EXPECT_EQ(window.statusPanel(2)->text(), QStringLiteral("EINF"));
    window.lexiconFrame()->helpPanel()->setInsertMode(false);
    // The release is delivered synchronously by sendEvent, so the status panel already shows
    // overwrite mode when the next line reads it.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Insert, Qt::NoModifier);
    QCoreApplication::sendEvent(window.lexiconFrame(), &release);
    EXPECT_EQ(window.statusPanel(2)->text(), QStringLiteral("ÜB"));
    EXPECT_FALSE(window.libraryPane()->isLoading());

    // Showing the window again does not load the library a second time.
    core::Lexicon *lexicon = window.lexicon();
    // Hiding and showing again, then draining the event queue, gives any show-time loading a
    // chance to run; the unchanged lexicon pointer and the count of one show that it did not.
    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.lexicon(), lexicon);
    EXPECT_EQ(lexicon->bookCount(), 1);
}

TEST_F(MainWindowTest, pane_groupsByExactCategory_andSortsByNameIgnoringCase)
{
    // Categories are compared with case: "Notizen" and "notizen" form two groups. Sorting the
    // names without case gives Alpha, alpha, beta, Ein…, Zebra, so the groups appear as notizen,
    // Notizen, Tiere.
    test::writeBook(m_library.file("1.kiv"), {"beta", "Notizen", {}});
    test::writeBook(m_library.file("2.kiv"), {"Alpha", "notizen", {}});
    test::writeBook(m_library.file("3.kiv"), {"alpha", "Notizen", {}});
    test::writeBook(m_library.file("4.kiv"), {"Zebra", "Tiere", {}});
    test::writeBook(m_library.file("5.kiv"), {"Ein sehr langer Buchname der Bibliothek", "notizen", {}});
    app::MainWindow &window = startWindow();
    app::LibraryPane &pane = *window.libraryPane();

    // A name too long for the pane is cut short; the tooltip carries it whole.
    QPushButton *longName = pane.bookButton(bookNamed("Ein sehr langer Buchname der Bibliothek"));
    ASSERT_NE(longName, nullptr);
    EXPECT_TRUE(longName->text().endsWith(QChar(0x2026))) << longName->text().toStdString();
    EXPECT_EQ(longName->toolTip(), QStringLiteral("Ein sehr langer Buchname der Bibliothek"));

    // Groups appear in the order of their first button: Alpha (notizen), alpha (Notizen), Zebra.
    EXPECT_EQ(groupCaptions(*pane.categoryBar()),
              (std::vector<QString>{"notizen", "Notizen", "Tiere"}));
    // Group 1 is "Notizen" and holds alpha and beta in case-insensitive name order.
    const std::vector<QPushButton *> notizen = pane.groupButtons(1);
    ASSERT_EQ(notizen.size(), 2u);
    EXPECT_EQ(notizen[0]->text(), QStringLiteral("alpha"));
    EXPECT_EQ(notizen[1]->text(), QStringLiteral("beta"));
    EXPECT_EQ(notizen[0]->height(), 40);
    EXPECT_FALSE(notizen[0]->icon().isNull());
    EXPECT_FALSE(pane.emptyHint()->isVisible());

    // A click opens the book and its group; the pane's open group is written at shutdown.
    notizen[1]->click();
    EXPECT_EQ(window.lexiconFrame()->currentBook(), bookNamed("beta"));
    EXPECT_EQ(pane.categoryBar()->currentIndex(), 1);
    EXPECT_EQ(window.clientPages()->currentWidget(), window.lexiconFrame());
    // currentSettings gives the values that would be written now: the opened book's name and the
    // caption of its group.
    EXPECT_EQ(window.currentSettings().lastSection, std::string("Notizen"));
    EXPECT_EQ(window.currentSettings().lastBook, std::string("beta"));

    // A rebuild keeps that group open by its caption.
    bookNamed("Zebra")->setCategory("Aal");
    window.rebuildLibraryPane();
    EXPECT_EQ(groupCaptions(*pane.categoryBar()), (std::vector<QString>{"notizen", "Notizen", "Aal"}));
    EXPECT_EQ(pane.categoryBar()->currentIndex(), 1);
}

TEST_F(MainWindowTest, damagedBooks_eachGetTheirBox_inOrder_andStayListed)
{
    test::writeBook(m_library.file("a.kiv"), {"Alpha", "Test", {"x", "y"}});
    writeDamagedBook(m_library.file("b.kiv"), "Beta");
    writeDamagedBook(m_library.file("c.kiv"), "Gamma");

    app::MainWindow &window = startWindow();
    // Alpha loads cleanly, so there are exactly two boxes, one for each damaged file, in file
    // order b then c.
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].caption, QStringLiteral("Datei defekt."));
    // The message puts a space after the book name inside the quotes.
    EXPECT_EQ(m_shown[0].text, QStringLiteral("Das Buch \"Beta \" wurde beschädigt.\n\n"
                                              "Es können Daten verlorengegangen sein.\n\nDateiname : b.kiv"));
    EXPECT_TRUE(m_shown[1].text.endsWith(QStringLiteral("Dateiname : c.kiv")));
    // A damaged book is still loaded and still gets a button in the pane.
    EXPECT_NE(window.libraryPane()->bookButton(bookNamed("Beta")), nullptr);
    EXPECT_NE(window.libraryPane()->bookButton(bookNamed("Gamma")), nullptr);
}

TEST_F(MainWindowTest, emptyFolder_showsTheHint_whoseButtonMakesTheFirstBook)
{
    app::MainWindow &window = startWindow();
    app::LibraryPane &pane = *window.libraryPane();
    EXPECT_EQ(window.lexicon()->bookCount(), 0);
    EXPECT_TRUE(pane.emptyHint()->isVisible());
    EXPECT_EQ(pane.emptyHintButton()->text(), QStringLiteral("Neues Buch"));

    int asked = 0;
    // The runner stands in for the book dialog. It fills in the new book and returns true to
    // accept; the third argument is not used here. Asked counts its calls, to prove that the hint
    // button opens the dialog exactly once.
    window.setBookDialogRunner([&](core::Book &book, bool newBookMode, bool *) {
        ++asked;
        EXPECT_TRUE(newBookMode);
        book.setName("Erstes");
        book.setCategory("Neu");
        book.fileName = m_library.file("erstes.kiv");
        return true;
    });
    pane.emptyHintButton()->click();
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(window.lexicon()->bookCount(), 1);
    EXPECT_FALSE(pane.emptyHint()->isVisible());
    EXPECT_NE(pane.bookButton(bookNamed("Erstes")), nullptr);
    EXPECT_EQ(window.lexiconFrame()->currentBook(), bookNamed("Erstes"));
    // Written at once, before any "Speichern".
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_library.file("erstes.kiv"))));

    // A cancelled dialog adds nothing.
    window.setBookDialogRunner([](core::Book &, bool, bool *) { return false; });
    // The menu action runs the same new-book flow as the hint button; with the runner returning
    // false, the book count stays at one.
    window.actions()->action(core::ActionId::FileNewBook)->trigger();
    EXPECT_EQ(window.lexicon()->bookCount(), 1);
}

TEST_F(MainWindowTest, close_writesSettingsToTheUserStore_keepingWhatIsNotShown)
{
    {
        // The block scope destroys the seeding QSettings object, which writes its values, before
        // the window reads them.
        QSettings seed(QStringLiteral("Varn"), QStringLiteral("Kiv"));
        seed.setValue("AutoSaveMinutes", 25);
        seed.setValue("LibraryWidth", 175);
        seed.setValue("TopicListWidth", 0);
        seed.setValue("LastBook", QStringLiteral("Wörterbuch"));
        seed.setValue("ToolBars/Standard", 2);
        seed.setValue("ToolBars/ShowCaptions", 2);
        seed.setValue("ToolBars/ShowLargeIcons", 0);
    }
    app::MainWindow &window = startWindow();
    // The store hands the string back in its byte form, so the comparison uses the escaped byte
    // literal.
    EXPECT_EQ(window.settings().lastBook, std::string("W\xF6rterbuch"));
    EXPECT_FALSE(window.toolBar()->isVisible()); // only 1 shows it
    EXPECT_EQ(window.toolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon); // 2 counts as true
    // ShowLargeIcons 0 selects 16×16 icons instead of the default 24×24.
    EXPECT_EQ(window.toolBar()->iconSize(), QSize(16, 16));
    EXPECT_EQ(window.libraryPane()->width(), 175);
    // The BookList action hides the pane, and that hidden state is what ShowLibrary 0 records at
    // close.
    window.actions()->action(core::ActionId::BookList)->trigger(); // the pane goes away
    EXPECT_FALSE(window.libraryPane()->isVisible());
    window.close();

    QSettings stored(QStringLiteral("Varn"), QStringLiteral("Kiv"));
    // The stored file's path must lie under the fixture's settings folder, which shows that close
    // wrote to the redirected user store.
    EXPECT_TRUE(QFileInfo(stored.fileName()).absoluteFilePath().startsWith(
        QFileInfo(QString::fromStdString(m_settingsDir.path())).absoluteFilePath()))
        << stored.fileName().toStdString();
    EXPECT_EQ(stored.value("FontSize").toInt(), 3);
    EXPECT_EQ(stored.value("ShowLibrary").toInt(), 0);
    EXPECT_EQ(stored.value("LibraryWidth").toInt(), 175);
    // The seeded 0 is not kept: close writes 200.
    EXPECT_EQ(stored.value("TopicListWidth").toInt(), 200);
    EXPECT_EQ(stored.value("AutoSave").toInt(), 1);
    EXPECT_EQ(stored.value("AutoSaveMinutes").toInt(), 25);
    EXPECT_EQ(stored.value("MinimizeToTray").toInt(), 0);
    // The hidden toolbar is written as 0, and the seeded ShowCaptions 2 comes back as 1.
    EXPECT_EQ(stored.value("ToolBars/Standard").toInt(), 0);
    EXPECT_EQ(stored.value("ToolBars/ShowCaptions").toInt(), 1);
    EXPECT_EQ(stored.value("ToolBars/ShowCaptionsRight").toInt(), 0);
    EXPECT_EQ(stored.value("ToolBars/ShowLargeIcons").toInt(), 0);
    // No book shown and the empty library has no group: the stored names stay.
    EXPECT_EQ(stored.value("LastBook").toString(), QStringLiteral("Wörterbuch"));
    EXPECT_FALSE(stored.contains("LastSection"));

    // The next start shows the pane again.
    m_window.reset();
    EXPECT_TRUE(startWindow().libraryPane()->isVisible());
}

namespace {

// Notes, at the first value written, what the book file on disk says by then.
class OrderCheckingStore : public core::MemorySettingsStore {
public:
    // Keeps the path of the book file to re-read when the first setting is written.
    explicit OrderCheckingStore(std::string bookPath) : m_bookPath(std::move(bookPath)) {}
    // Both write overrides call note before storing, so the snapshot is taken before any value
    // reaches the store.
    void writeInteger(const std::string &section, const std::string &name, std::int32_t value) override
    {
        note();
        MemorySettingsStore::writeInteger(section, name, value);
    }
    void writeString(const std::string &section, const std::string &name, const std::string &value) override
    {
        note();
        MemorySettingsStore::writeString(section, name, value);
    }
    // Static, because the store is handed to the window as a unique_ptr and the test cannot reach
    // the instance; each test that uses it must reset both values first.
    static inline std::string bookTextAtFirstWrite;
    static inline int writes = 0;

private:
    void note()
    {
        // Post-increment: the first call sees 0 and takes the snapshot, and every call adds to the
        // count.
        if (writes++ > 0)
            return;
        core::Book reread(m_bookPath);
        // If the file does not load or has no entries, the text stays empty and the test's find
        // fails.
        if (reread.load() && reread.entryCount() > 0)
            bookTextAtFirstWrite = reread.entryAt(0)->text;
    }
    std::string m_bookPath;
};

} // namespace

TEST_F(MainWindowTest, close_commitsTheEditedEntryAndSavesBooks_beforeTheSettingsAreWritten)
{
    test::writeBook(m_library.file("a.kiv"), {"Alpha", "Test", {"Eins"}});
    OrderCheckingStore::writes = 0;
    OrderCheckingStore::bookTextAtFirstWrite.clear();
    app::MainWindow &window = startWindow(std::make_unique<OrderCheckingStore>(m_library.file("a.kiv")));
    window.showBook(bookNamed("Alpha"), true);
    app::HelpPanel *panel = window.lexiconFrame()->helpPanel();
    // A nonzero topic id means an entry is shown, so the typed text goes into a real entry.
    ASSERT_NE(panel->topicId(), 0);
    panel->setEditMode(app::EditMode::EditText);
    panel->insertText("Neu getippt");
    ASSERT_TRUE(panel->isModified());
    window.close();

    // More than ten writes shows that the full settings set was written; the snapshot was taken
    // before the first of them.
    EXPECT_GT(OrderCheckingStore::writes, 10);
    EXPECT_NE(OrderCheckingStore::bookTextAtFirstWrite.find("Neu getippt"), std::string::npos)
        << OrderCheckingStore::bookTextAtFirstWrite;
}

TEST_F(MainWindowTest, close_savesModifiedBooks_andShowsASaveError)
{
    test::writeBook(m_library.file("a.kiv"), {"Alpha", "Test", {"x"}});
    test::writeBook(m_library.file("b.kiv"), {"Beta", "Test", {"y"}});
    app::MainWindow &window = startWindow();
    // Renaming marks book 0 modified, so close must save it under its good path.
    window.lexicon()->book(0)->setName("Alpha neu");
    // The second book's folder is gone, so its save fails whoever runs the test.
    window.lexicon()->book(1)->fileName = m_library.file("fehlt/b.kiv");
    window.lexicon()->book(1)->markModified();
    window.close();

    core::Book reread(m_library.file("a.kiv"));
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.name, "Alpha neu");
    // Beta's failed save gives one Critical box naming it, and it does not stop Alpha from being
    // saved.
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(m_shown[0].text.contains(QStringLiteral("Beta"))) << m_shown[0].text.toStdString();
}

TEST_F(MainWindowTest, close_withABookThatCannotBeSaved_staysOpenWhenTheUserSaysNo)
{
    test::writeBook(m_library.file("a.kiv"), {"Alpha", "Test", {"x"}});
    app::MainWindow &window = startWindow();
    core::Book &book = *window.lexicon()->book(0);
    const std::string goodFile = book.fileName;
    book.fileName = m_library.file("fehlt/a.kiv");
    book.setName("Alpha neu");

    // No answers the close-anyway question, so the window must stay open with the book still
    // modified.
    m_answerYes = false;
    window.close();
    EXPECT_TRUE(window.isVisible()) << "the change would be lost";
    EXPECT_TRUE(book.modified);
    // Refusing to close must leave autosave as it was: the timer active, or autosave switched off.
    EXPECT_TRUE(window.autoSaveTimer().isActive() || !window.autoSaveRunning());

    // Once the book can be written, closing saves it and ends without asking.
    book.fileName = goodFile;
    m_shown.clear();
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(m_shown.empty());
    core::Book reread(goodFile);
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.name, "Alpha neu");
}

TEST(QSettingsStoreTest, convertsText_andRejectsNonNumbers)
{
    TempDir dir;
    // Points user-scope native QSettings at a temporary folder, so this store reads and writes
    // only there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path()));
    app::QSettingsStore store;
    store.writeString("", "LastBook", "W\xF6rterbuch");
    store.writeInteger("ToolBars", "Standard", 1);
    // Values written straight through settings() bypass the store's conversion. This lets the test
    // check readInteger's rejections: text that is not a number, and a number too large for
    // std::int32_t, both give nullopt.
    store.settings().setValue("FontSize", QStringLiteral("groß"));
    store.settings().setValue("Big", QStringLiteral("99999999999"));
    EXPECT_EQ(store.settings().value("LastBook").toString(), QStringLiteral("Wörterbuch"));
    EXPECT_EQ(store.readString("", "LastBook"), std::string("W\xF6rterbuch"));
    EXPECT_EQ(store.readInteger("ToolBars", "Standard"), 1);
    // A key is found only in its own section: "Standard" written under "ToolBars" is absent from
    // "".
    EXPECT_EQ(store.readInteger("", "Standard"), std::nullopt);
    EXPECT_EQ(store.readInteger("", "FontSize"), std::nullopt);
    EXPECT_EQ(store.readInteger("", "Big"), std::nullopt);
    EXPECT_EQ(store.readString("", "Missing"), std::nullopt);
}

TEST_F(MainWindowTest, firstSaveOfADamagedBook_keepsItsFile_andSaysWhereOnce)
{
    writeDamagedBook(m_library.file("b.kiv"), "Beta");
    // The damaged file's bytes are kept, to compare with the copy the first save makes.
    const std::string damagedBytes = test::readFile(m_library.file("b.kiv"));
    app::MainWindow &window = startWindow();
    ASSERT_EQ(m_shown.size(), 1u); // "Datei defekt."
    window.lexicon()->book(0)->markModified();
    window.fileSaveAll();
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[1].icon, QMessageBox::Information);
    // The first save moves the damaged content aside to b.kiv.defekt, byte for byte, and says so
    // in an Information box.
    EXPECT_TRUE(m_shown[1].text.contains(QStringLiteral("\"b.kiv.defekt\""))) << m_shown[1].text.toStdString();
    EXPECT_EQ(test::readFile(m_library.file("b.kiv.defekt")), damagedBytes);

    window.lexicon()->book(0)->markModified();
    window.fileSaveAll();
    // A second save of the same book shows no further box.
    EXPECT_EQ(m_shown.size(), 2u) << "told once";
}

TEST_F(MainWindowTest, aPipeNamedLikeABook_isSkippedWithANote_andTheStartGoesOn)
{
    test::writeBook(m_library.file("a.kiv"), {"Alpha", "Test", {"x"}});
    // mkfifo creates a named pipe carrying the book extension. Startup skips it, loads the one
    // real book and shows one Information box naming the pipe.
    ASSERT_EQ(::mkfifo(m_library.file("p.kiv").c_str(), 0600), 0);
    app::MainWindow &window = startWindow();
    EXPECT_EQ(window.lexicon()->bookCount(), 1);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, QMessageBox::Information);
    EXPECT_TRUE(m_shown[0].text.contains(QStringLiteral("\"p.kiv\""))) << m_shown[0].text.toStdString();
}
