/*
 * Checks the weekly update check. Whether it starts depends on settings kept through QSettings. A
 * started check reports books whose served copy is newer through a callback, emits finished, and
 * stores the time so that the next one is due a week later. The fixture gives QSettings its own
 * organization, clears it around each test, and serves a newer copy of the single library book.
 */
#include "app/publish/updatesettings.h"
#include "app/publish/weeklycheck.h"

#include "core/publish/localserver.h"
#include "core/publish/publishtestutil.h"
#include "support/tempdir.h"

#include "core/engine/lexicon.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kiv::app {
namespace {

using test::TempDir;

class WeeklyCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A separate organization name keeps these settings apart, and clearing here and in
        // TearDown leaves no flag or timestamp for the next test.
        QCoreApplication::setOrganizationName(QStringLiteral("KivWeeklyTest"));
        QSettings().clear();
        server = std::make_unique<test::LocalServer>("httpserver.py", std::vector<std::string>{served.path()});
        test::writeVersionedBook(served.file("Garten.kiv"), 259);
        test::writeVersionedBook(library.file("Garten.kiv"), 258, 2, "Garten",
                                 "http://" + server->base() + "/files/Garten.kiv");
        lexicon.addBook(test::loadBook(library.file("Garten.kiv")));
    }
    void TearDown() override { QSettings().clear(); }

    TempDir served;
    TempDir library;
    std::unique_ptr<test::LocalServer> server;
    core::Lexicon lexicon;
    QObject owner;
};

TEST_F(WeeklyCheckTest, offByDefault)
{
    EXPECT_FALSE(weeklyCheckEnabled());
    EXPECT_EQ(WeeklyUpdateCheck::startIfDue(&owner, lexicon, {}), nullptr);
}

TEST_F(WeeklyCheckTest, dueCheckReportsNewerBooksAndWaitsAWeek)
{
    setWeeklyCheckEnabled(true);
    // Eight days back is more than a week, so a check is due now.
    markWeeklyCheckDone(QDateTime::currentDateTimeUtc().addDays(-8));
    QString reported;
    WeeklyUpdateCheck *check =
        WeeklyUpdateCheck::startIfDue(&owner, lexicon, [&](const QString &text) { reported = text; });
    ASSERT_NE(check, nullptr);
    QSignalSpy done(check, &WeeklyUpdateCheck::finished);
    // The check runs on after startIfDue returns; wait spins the event loop for up to ten seconds
    // until finished arrives.
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(reported.contains("Garten")) << reported.toStdString();
    EXPECT_EQ(lexicon.book(0)->version, 258) << "a check changes no book";
    EXPECT_FALSE(weeklyCheckDue()) << "the next one is a week away";
    EXPECT_TRUE(weeklyCheckDue(QDateTime::currentDateTimeUtc().addDays(8)));
}

} // namespace
} // namespace kiv::app
