/*
 * Tests small shell widgets each on its own: the about dialog, the start frame, the locale setup
 * and the control bar. The start frame draws a brand picture centred and reads it again on every
 * resize. The locale setup makes toolkit dialogs show German dates. The control bar carries a
 * gradient background tile and an embedded toolbar. Temporary folders hold the picture files, and
 * a URL opener hook records clicks in place of opening a browser.
 */
#include "app/shell/aboutform.h"
#include "app/shell/controlbar.h"
#include "app/shell/germanlocale.h"
#include "app/shell/startframe.h"

#include "core/shell/gradient.h"

#include "support/tempdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace kiv;
using kiv::test::TempDir;

namespace {

TEST(AboutForm, showsVersionAndOpensTheMakersAddress)
{
    app::AboutForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Über Kiv !"));
    EXPECT_EQ(form.versionLabel()->text(), QStringLiteral("Kiv! V1.02"));
    EXPECT_FALSE(form.picture()->pixmap().isNull());
    EXPECT_TRUE(form.linkLabel()->font().underline());
    EXPECT_EQ(form.linkLabel()->cursor().shape(), Qt::PointingHandCursor);

    QStringList opened;
    // The hook replaces opening the address with recording it.
    form.setUrlOpener([&](const QString &url) { opened << url; });
    QTest::mouseClick(form.linkLabel(), Qt::LeftButton);
    // The opened address is the label's own text with a web scheme put in front.
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://") + form.linkLabel()->text()});

    form.okButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// The start frame looks for "kivbrand.bmp" at every resize.
TEST(StartFrame, brandFileIsCentredAndReadAgainAtEveryResize)
{
    TempDir folder;
    app::StartFrame frame;
    frame.setBrandFolder(QString::fromStdString(folder.path()));

    frame.resize(500, 400);
    frame.show(); // a shown frame gets its resize events at once
    EXPECT_TRUE(frame.picture().isNull()) << "without the file the frame stays empty";

    QImage brand(31, 20, QImage::Format_RGB32);
    brand.fill(Qt::red);
    // The file is written after the first resize, so it is picked up only at the next one.
    ASSERT_TRUE(brand.save(QString::fromStdString(folder.file("kivbrand.bmp")), "BMP"));
    frame.resize(501, 401);
    EXPECT_EQ(frame.picture().size(), QSize(31, 20));
    // Centred with integer halves: (501-31)/2 is 235 and (401-20)/2 is 190.
    EXPECT_EQ(frame.pictureOrigin(), QPoint(235, 190));

    // Smaller than the picture: the origin goes negative, rounding toward zero.
    frame.resize(20, 11);
    // (20-31)/2 is -11/2, giving -5; (11-20)/2 is -9/2, giving -4.
    EXPECT_EQ(frame.pictureOrigin(), QPoint(-5, -4));
}

// Started from another folder, the program still finds the picture beside itself.
TEST(StartFrame, currentFolderFirstThenProgramFolder)
{
    TempDir current;
    TempDir program;
    app::StartFrame frame;
    // The order matters: the first folder holding a readable picture wins.
    frame.setBrandFolders({QString::fromStdString(current.path()), QString::fromStdString(program.path())});
    QImage brand(12, 10, QImage::Format_RGB32);
    brand.fill(Qt::blue);
    ASSERT_TRUE(brand.save(QString::fromStdString(program.file("kivbrand.bmp")), "BMP"));
    frame.resize(100, 100);
    // Calls the resize handler directly so the folders are searched again.
    frame.frameResize();
    EXPECT_EQ(frame.picture().size(), QSize(12, 10));

    // A readable picture in the current folder takes precedence over the program folder's one.
    ASSERT_TRUE(brand.scaled(20, 16).save(QString::fromStdString(current.file("kivbrand.bmp")), "BMP"));
    frame.frameResize();
    EXPECT_EQ(frame.picture().size(), QSize(20, 16));

    // An unreadable picture in the current folder does not hide the good one.
    test::writeFile(current.file("kivbrand.bmp"), "kein Bild");
    frame.frameResize();
    EXPECT_EQ(frame.picture().size(), QSize(12, 10));

    app::StartFrame plain;
    // Without setBrandFolders the frame searches the working folder, then the program's folder.
    EXPECT_EQ(plain.brandFolders(), (QStringList{QDir::currentPath(), QCoreApplication::applicationDirPath()}));
}

// The file dialogs' dates follow the time category of the environment, read by Qt at start.
TEST(GermanLocale, timeCategoryIsGerman_otherCategoriesKeepTheUsersChoice)
{
    // Kept so the environment can be restored at the end; isNull tells an unset variable from an
    // empty one.
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LANG"), qgetenv("LC_TIME")};
    qputenv("LC_ALL", "en_GB.UTF-8");
    qputenv("LANG", "C.UTF-8");
    app::useGermanDatesInToolkitDialogs();
    EXPECT_EQ(qgetenv("LC_TIME"), "de_DE.UTF-8");
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_ALL")) << "LC_ALL would override the time category";
    // The value of LC_ALL moves to LANG, so the other categories keep the user's language.
    EXPECT_EQ(qgetenv("LANG"), "en_GB.UTF-8");

    qunsetenv("LC_ALL");
    qputenv("LANG", "fr_FR.UTF-8");
    app::useGermanDatesInToolkitDialogs();
    // Without LC_ALL, LANG is left as it was and only LC_TIME is set.
    EXPECT_EQ(qgetenv("LANG"), "fr_FR.UTF-8");
    EXPECT_EQ(qgetenv("LC_TIME"), "de_DE.UTF-8");

    const char *names[] = {"LC_ALL", "LANG", "LC_TIME"};
    // Restores or removes each variable so later tests see the original environment.
    for (int i = 0; i < 3; ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}

TEST(StartFrame, unreadableBrandFileLeavesTheFrameEmpty)
{
    TempDir folder;
    // Text bytes under the picture's name, so loading it fails.
    test::writeFile(folder.file("kivbrand.bmp"), "kein Bild");
    app::StartFrame frame;
    frame.setBrandFolder(QString::fromStdString(folder.path()));
    frame.resize(300, 300);
    frame.frameResize();
    EXPECT_TRUE(frame.picture().isNull());
}

core::Rgb pixelRgb(const QImage &image, int y)
{
    // Samples column 50, which lies inside the 100-wide tile.
    const QColor c = image.pixelColor(50, y);
    return core::rgb(c.red(), c.green(), c.blue());
}

TEST(ControlBar, backgroundTileFollowsGradientOfThePalette)
{
    app::ControlBar bar;
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    bar.setPalette(palette);
    bar.resize(300, 30);
    bar.show();

    const QImage tile = bar.background().toImage();
    // The tile is 100 wide while the bar is 300 wide, so it is repeated across the bar.
    ASSERT_EQ(tile.size(), QSize(100, 30));
    // One colour per row, from the face colour with white as light and mid grey as dark.
    const auto rows = core::controlBarGradient(30, core::rgb(192, 192, 192), core::kWhite, core::rgb(128, 128, 128));
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(pixelRgb(tile, y), rows[static_cast<std::size_t>(y)]) << "row " << y;

    // Made again only when height or face colour change.
    const qint64 key = bar.background().cacheKey();
    bar.resize(400, 30);
    bar.updateBackground();
    EXPECT_EQ(bar.background().cacheKey(), key);
    // A new height builds a new tile.
    bar.resize(400, 40);
    EXPECT_EQ(bar.background().height(), 40);
    palette.setColor(QPalette::Button, QColor(200, 100, 50));
    bar.setPalette(palette);
    // At row 20 of 40 the new tile shows the changed face colour.
    EXPECT_EQ(pixelRgb(bar.background().toImage(), 20), core::rgb(200, 100, 50));
}

TEST(ControlBar, holdsToolbarAndReportsDoubleClick)
{
    app::ControlBar bar;
    auto *toolBar = new QToolBar;
    toolBar->addAction(QStringLiteral("Eins"));
    bar.setToolBar(toolBar);
    // setToolBar makes the bar the toolbar's parent.
    EXPECT_EQ(toolBar->parentWidget(), &bar);
    bar.setRowHeight(toolBar->sizeHint().height() + 4);
    EXPECT_EQ(bar.height(), toolBar->sizeHint().height() + 4);

    QSignalSpy spy(&bar, &app::ControlBar::doubleClicked);
    bar.resize(400, bar.height());
    // Double-clicks near the right edge, beside the toolbar's single action.
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(390, 5));
    EXPECT_EQ(spy.count(), 1);

    // Off: no tile is made or kept up to date.
    app::ControlBar plain;
    // With this off, updateBackground leaves the tile null.
    plain.setAutoBackground(false);
    plain.resize(100, 25);
    plain.updateBackground();
    EXPECT_TRUE(plain.background().isNull());
}

} // namespace
