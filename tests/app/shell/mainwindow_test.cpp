#include "app/shell/mainwindow.h"
#include "app/shell/qsettingsstore.h"
#include "app/shell/qtcodec.h"

#include "support/tempdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace kiv;
using kiv::test::TempDir;

namespace {

struct Shown {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
};

void writeBook(const std::string &path, const std::string &name, const std::string &category, int version,
               int entries, int textSize = 20)
{
    core::Book book;
    book.name = name;
    book.category = category;
    book.version = version;
    book.symbol = 2;
    for (int i = 0; i < entries; ++i) {
        auto e = book.makeEntry();
        e->title = "Eintrag " + std::to_string(i);
        e->text = std::string(static_cast<std::size_t>(textSize), static_cast<char>('a' + i % 26));
        ASSERT_TRUE(book.addEntry(std::move(e)));
    }
    ASSERT_TRUE(book.writeToFile(path));
}

// Big enough that the first block of records survives the cut, so the book keeps its name.
void writeDamagedBook(const std::string &path, const std::string &name)
{
    writeBook(path, name, "Kaputt", 256, 30, 3000);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 40);
}

// A library folder (KIV_HOME) and a settings folder of its own for each test.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_settingsDir.path()));
        setenv("KIV_HOME", m_library.path().c_str(), 1);
    }
    void TearDown() override { unsetenv("KIV_HOME"); }

    std::unique_ptr<app::MainWindow> startWindow()
    {
        auto window = std::make_unique<app::MainWindow>(std::make_unique<app::QSettingsStore>());
        window->setMessageBoxHandler([this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
            m_shown.push_back({icon, caption, text});
        });
        window->show();
        QElapsedTimer clock;
        clock.start();
        while (!window->isLibraryLoaded() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(window->isLibraryLoaded());
        return window;
    }

    std::vector<QString> row(app::MainWindow &window, int index)
    {
        const QTreeWidgetItem *item = window.bookList()->topLevelItem(index);
        if (!item)
            return {};
        return {item->text(0), item->text(1), item->text(2), item->text(3)};
    }

    TempDir m_settingsDir;
    TempDir m_library;
    std::vector<Shown> m_shown;
};

} // namespace

TEST_F(MainWindowTest, startup_listsTheBooksOfTheLibraryFolder)
{
    writeBook(m_library.file("b.kiv"), "W\xF6rterbuch", "Sprachen", 261, 3);
    writeBook(m_library.file("a.kiv"), "Adressen", "Privat", 256, 1);

    auto window = startWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KiV !"));
    EXPECT_TRUE(m_shown.empty());
    ASSERT_EQ(window->bookList()->topLevelItemCount(), 2);
    EXPECT_EQ(row(*window, 0), (std::vector<QString>{"Adressen", "Privat", "1.00", "1"}));
    EXPECT_EQ(row(*window, 1), (std::vector<QString>{QStringLiteral("Wörterbuch"), "Sprachen", "1.05", "3"}));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/book-2.svg")));
    EXPECT_FALSE(window->bookList()->topLevelItem(0)->icon(0).pixmap(32).isNull());
    EXPECT_TRUE(window->bookList()->isVisible());

    // Showing the window again does not load the library a second time.
    core::Lexicon *lexicon = window->lexicon();
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->lexicon(), lexicon);
    EXPECT_EQ(lexicon->bookCount(), 2);
}

TEST_F(MainWindowTest, damagedBooks_eachGetTheirBox_inOrder_andStayListed)
{
    writeBook(m_library.file("a.kiv"), "Alpha", "Test", 256, 2);
    writeDamagedBook(m_library.file("b.kiv"), "Beta");
    writeDamagedBook(m_library.file("c.kiv"), "Gamma");

    auto window = startWindow();
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].caption, QStringLiteral("Datei defekt."));
    EXPECT_EQ(m_shown[0].text, QStringLiteral("Das Buch \"Beta \" wurde beschädigt.\n\n"
                                              "Es können Daten verlorengegangen sein.\n\nDateiname : b.kiv"));
    EXPECT_TRUE(m_shown[1].text.endsWith(QStringLiteral("Dateiname : c.kiv")));
    EXPECT_EQ(window->bookList()->topLevelItemCount(), 3);
}

TEST_F(MainWindowTest, emptyFolder_showsTheEmptyLibraryHint)
{
    auto window = startWindow();
    EXPECT_EQ(window->lexicon()->bookCount(), 0);
    EXPECT_FALSE(window->bookList()->isVisible());
}

TEST_F(MainWindowTest, close_writesSettingsToTheUserStore_keepingWhatIsNotShown)
{
    {
        QSettings seed(QStringLiteral("Varn"), QStringLiteral("Kiv"));
        seed.setValue("AutoSaveMinutes", 25);
        seed.setValue("LibraryWidth", 175);
        seed.setValue("LastBook", QStringLiteral("Wörterbuch"));
        seed.setValue("ToolBars/Standard", 2);
        seed.setValue("ToolBars/ShowCaptions", 0);
    }
    auto window = startWindow();
    EXPECT_EQ(window->settings().libraryWidth, 175);
    EXPECT_EQ(window->settings().lastBook, std::string("W\xF6rterbuch"));
    EXPECT_FALSE(window->settings().showToolbar);
    window->close();

    QSettings stored(QStringLiteral("Varn"), QStringLiteral("Kiv"));
    EXPECT_TRUE(QFileInfo(stored.fileName()).absoluteFilePath().startsWith(
        QFileInfo(QString::fromStdString(m_settingsDir.path())).absoluteFilePath()))
        << stored.fileName().toStdString();
    EXPECT_TRUE(QFileInfo::exists(stored.fileName()));
    EXPECT_EQ(stored.value("FontSize").toInt(), 3);
    EXPECT_EQ(stored.value("ShowLibrary").toInt(), 1);
    EXPECT_EQ(stored.value("LibraryWidth").toInt(), 175);
    EXPECT_EQ(stored.value("TopicListWidth").toInt(), 200);
    EXPECT_EQ(stored.value("AutoSave").toInt(), 1);
    EXPECT_EQ(stored.value("AutoSaveMinutes").toInt(), 25);
    EXPECT_EQ(stored.value("MinimizeToTray").toInt(), 0);
    EXPECT_EQ(stored.value("ToolBars/Standard").toInt(), 0);
    EXPECT_EQ(stored.value("ToolBars/ShowCaptions").toInt(), 0);
    EXPECT_EQ(stored.value("ToolBars/ShowCaptionsRight").toInt(), 0);
    EXPECT_EQ(stored.value("ToolBars/ShowLargeIcons").toInt(), 1);
    EXPECT_EQ(stored.value("LastBook").toString(), QStringLiteral("Wörterbuch"));
    EXPECT_FALSE(stored.contains("LastSection"));
}

TEST_F(MainWindowTest, close_savesModifiedBooks_andShowsASaveError)
{
    writeBook(m_library.file("a.kiv"), "Alpha", "Test", 256, 1);
    writeBook(m_library.file("b.kiv"), "Beta", "Test", 256, 1);
    auto window = startWindow();
    window->lexicon()->book(0)->setName("Alpha neu");
    // The second book's folder is gone, so its save fails whoever runs the test.
    window->lexicon()->book(1)->fileName = m_library.file("fehlt/b.kiv");
    window->lexicon()->book(1)->markModified();
    window->close();

    core::Book reread(m_library.file("a.kiv"));
    ASSERT_TRUE(reread.load());
    EXPECT_EQ(reread.name, "Alpha neu");
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(m_shown[0].text.contains(QStringLiteral("Beta"))) << m_shown[0].text.toStdString();
}

TEST(QSettingsStoreTest, convertsText_andRejectsNonNumbers)
{
    TempDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir.path()));
    app::QSettingsStore store;
    store.writeString("", "LastBook", "W\xF6rterbuch");
    store.writeInteger("ToolBars", "Standard", 1);
    store.settings().setValue("FontSize", QStringLiteral("groß"));
    store.settings().setValue("Big", QStringLiteral("99999999999"));
    EXPECT_EQ(store.settings().value("LastBook").toString(), QStringLiteral("Wörterbuch"));
    EXPECT_EQ(store.readString("", "LastBook"), std::string("W\xF6rterbuch"));
    EXPECT_EQ(store.readInteger("ToolBars", "Standard"), 1);
    EXPECT_EQ(store.readInteger("", "Standard"), std::nullopt);
    EXPECT_EQ(store.readInteger("", "FontSize"), std::nullopt);
    EXPECT_EQ(store.readInteger("", "Big"), std::nullopt);
    EXPECT_EQ(store.readString("", "Missing"), std::nullopt);
}
