/*
 * Drives the update dialog against a local HTTP server that serves files from a temporary folder.
 * The fixture writes a newer copy of one book there and an older library copy that points at that
 * address. It then builds the dialog over the lexicon with hooks that record which books are
 * released and shown again. Each test clicks the dialog's buttons and reads the cells of its list,
 * whose columns hold the name, the installed version, the offered version and a size or status
 * text.
 */
#include "app/publish/updatedialog.h"

#include "core/publish/localserver.h"
#include "core/publish/publishtestutil.h"
#include "support/tempdir.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace kiv::app {
namespace {

using test::TempDir;

class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // served is built before server, since members are constructed in declaration order, so
        // its path already exists when the server starts on it.
        server = std::make_unique<test::LocalServer>("httpserver.py", std::vector<std::string>{served.path()});
        // The served copy is written with 259 and 5. After a load, the installed book shows 1.03
        // and five entries, against 1.02 for the library copy written with 258.
        test::writeVersionedBook(served.file("Garten.kiv"), 259, 5);
        garten = addBook("Garten.kiv", url("files/Garten.kiv"));
        // This book sits in the lexicon too, yet it gets no row in the dialog.
        test::writeVersionedBook(library.file("Eigen.kiv"), 256, 1); // no update source
        lexicon.addBook(test::loadBook(library.file("Eigen.kiv")));
    }

    std::string url(const std::string &path) const { return "http://" + server->base() + "/" + path; }

    core::Book *addBook(const std::string &file, const std::string &source, bool authorCopy = false)
    {
        test::writeVersionedBook(library.file(file), 258, 2, "Garten", source);
        auto b = test::loadBook(library.file(file));
        b->name = "Buch " + file;
        b->authorCopy = authorCopy;
        return &lexicon.addBook(std::move(b));
    }

    std::unique_ptr<UpdateDialog> makeDialog()
    {
        UpdateDialog::Hooks hooks;
        // Records each book the dialog releases and returns true only for garten.
        hooks.release = [this](core::Book &b) {
            released.push_back(&b);
            return &b == garten;
        };
        hooks.showAgain = [this](core::Book &b) { shownAgain.push_back(&b); };
        return std::make_unique<UpdateDialog>(lexicon, hooks);
    }

    // The row must exist, because topLevelItem returns null past the end; tests assert the row
    // count first where it is not certain.
    static QString cell(UpdateDialog &d, int row, int column)
    {
        return d.list()->topLevelItem(row)->text(column);
    }

    // Declared before server, so with members destroyed in reverse order the server goes away
    // before its folder does.
    TempDir served;
    TempDir library;
    std::unique_ptr<test::LocalServer> server;
    core::Lexicon lexicon;
    core::Book *garten = nullptr;
    std::vector<core::Book *> released;
    std::vector<core::Book *> shownAgain;
};

TEST_F(UpdateDialogTest, listsBooksWithAnUpdateSourceOnly)
{
    // This author's copy has a working source, yet the single row is still Garten; "?" and an
    // empty last cell mark an offer not yet checked.
    addBook("Autor.kiv", url("files/Garten.kiv"), true);
    auto d = makeDialog();
    EXPECT_EQ(d->windowTitle(), "Aktualisieren");
    ASSERT_EQ(d->list()->topLevelItemCount(), 1);
    EXPECT_EQ(cell(*d, 0, 0), "Buch Garten.kiv");
    EXPECT_EQ(cell(*d, 0, 1), "1.02");
    EXPECT_EQ(cell(*d, 0, 2), "?");
    EXPECT_EQ(cell(*d, 0, 3), "");
    EXPECT_FALSE(d->cancelButton()->isEnabled());
    EXPECT_TRUE(d->progressBar()->isHidden());
}

TEST_F(UpdateDialogTest, checkThenLoadReplacesTheShownBookAndShowsItAgain)
{
    auto d = makeDialog();
    // The click returns only after the check, so the cells can be read at once; the last column
    // then holds the served file's size in bytes.
    d->checkButton()->click();
    EXPECT_EQ(cell(*d, 0, 2), "1.03");
    EXPECT_EQ(cell(*d, 0, 3), QString::number(std::filesystem::file_size(served.file("Garten.kiv"))));
    d->loadButton()->click();
    EXPECT_EQ(cell(*d, 0, 2), "1.03");
    EXPECT_EQ(cell(*d, 0, 3), "heruntergeladen.");
    EXPECT_EQ(cell(*d, 0, 1), "1.03") << "the installed book is the new one now";
    EXPECT_EQ(garten->entryCount(), 5);
    EXPECT_EQ(released, std::vector<core::Book *>{garten});
    EXPECT_EQ(shownAgain, std::vector<core::Book *>{garten});
    EXPECT_TRUE(d->checkButton()->isEnabled());
    EXPECT_TRUE(d->closeButton()->isEnabled());
}

TEST_F(UpdateDialogTest, errorRowTellsWhyInTheStatusLine)
{
    // The server answers this path with 404, which the row shows as a short text and the status
    // line quotes.
    garten->updateUrl = url("missing");
    auto d = makeDialog();
    d->checkButton()->click();
    EXPECT_EQ(cell(*d, 0, 2), "[Buch nicht gefunden]");
    EXPECT_TRUE(d->statusLine()->text().contains("404")) << d->statusLine()->text().toStdString();
}

TEST_F(UpdateDialogTest, abbruchEndsASlowTransferWhileTheWindowStaysResponsive)
{
    garten->updateUrl = url("slow/Garten.kiv");
    addBook("Zweit.kiv", url("files/Garten.kiv"));
    auto d = makeDialog();
    d->show();
    bool buttonsDisabledDuringRun = false;
    // The timer fires while the load click is still running, which shows the window keeps handling
    // events; it records the buttons mid-transfer and then cancels.
    QTimer::singleShot(700, d.get(), [&] {
        buttonsDisabledDuringRun = !d->checkButton()->isEnabled() && !d->closeButton()->isEnabled() &&
                                   d->cancelButton()->isEnabled() && d->progressBar()->isVisible();
        d->cancelButton()->click();
    });
    QElapsedTimer clock;
    clock.start();
    d->loadButton()->click();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(buttonsDisabledDuringRun);
    EXPECT_EQ(cell(*d, 0, 2), "[Abbruch]");
    EXPECT_EQ(cell(*d, 1, 2), "?") << "the rows after it are skipped";
    EXPECT_FALSE(d->cancelButton()->isEnabled());
    EXPECT_TRUE(d->loadButton()->isEnabled());
    EXPECT_TRUE(d->progressBar()->isHidden());
    // 258 is the library copy's version, so the cancelled transfer replaced nothing.
    EXPECT_EQ(garten->version, 258);
}

} // namespace
} // namespace kiv::app
