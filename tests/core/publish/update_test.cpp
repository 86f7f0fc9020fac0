/*
 * Tests the update run, which checks or downloads newer versions of a lexicon's books from the
 * address stored in each book. The fixture serves files through the local HTTP test server under
 * paths such as files/, redirect/, slow/ or stall/. It adds one reader's book of version 258
 * (shown as 1.02) with two entries. updatableRows turns the lexicon into rows, and runUpdate fills
 * each row's available, size and detail texts, replacing the book on Load. The tests check those
 * texts, the book in memory, and the .update and .old files beside it.
 */
#include "localserver.h"
#include "publishtestutil.h"
#include "support/tempdir.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/publish/curltransport.h"
#include "core/publish/update.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace kiv::core {
namespace {

using test::TempDir;

bool exists(const std::string &path) { return std::filesystem::exists(path); }

// A reader's library with one book of version 1.02 and a web server offering files.
class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server offers Garten at 259 with five entries and Same at 258 like the reader's
        // book. It also offers Bad, whose stream does not inflate.
        server = std::make_unique<test::LocalServer>("httpserver.py", std::vector<std::string>{served.path()});
        test::writeVersionedBook(served.file("Garten.kiv"), 259, 5);
        test::writeVersionedBook(served.file("Same.kiv"), 258, 5);
        test::writeBadBook(served.file("Bad.kiv"));
        book = addReaderBook("Garten.kiv", url("files/Garten.kiv"));
    }

    std::string url(const std::string &path) const { return "http://" + server->base() + "/" + path; }

    // Writes the reader's file at 258 with two entries and the given source. The later changes
    // happen in memory only, so the file on disk keeps the original values.
    Book *addReaderBook(const std::string &file, const std::string &source)
    {
        test::writeVersionedBook(library.file(file), 258, 2, "Garten", source);
        auto b = test::loadBook(library.file(file));
        // The reader's own choices, which an update must keep.
        b->name = "Mein Garten";
        b->category = "Lesen";
        b->symbol = 4;
        b->linkIn = false;
        b->linkOut = false;
        b->mayChange = false;
        return &lexicon.addBook(std::move(b));
    }

    // Rows are built once and reused, so a Load after a Check sees the Check's texts. A test that
    // changes an address after the rows exist must clear them.
    void run(UpdateMode mode, const UpdateHooks &hooks = {})
    {
        if (rows.empty())
            rows = updatableRows(lexicon);
        runUpdate(rows, mode, transport, options, hooks, &cancel);
    }

    TempDir served;
    TempDir library;
    std::unique_ptr<test::LocalServer> server;
    Lexicon lexicon;
    Book *book = nullptr;
    std::vector<UpdateRow> rows;
    CurlTransport transport;
    UpdateOptions options;
    std::atomic<bool> cancel{false};
};

TEST_F(UpdateFixture, checkShowsNewerVersionAndSizeThenLoadReplacesKeepingReadersChoices)
{
    run(UpdateMode::Check);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].available, "1.03");
    // The size column holds the served file's byte count as text.
    EXPECT_EQ(rows[0].size, std::to_string(std::filesystem::file_size(served.file("Garten.kiv"))));
    EXPECT_EQ(book->entryCount(), 2) << "a check changes nothing";
    EXPECT_FALSE(exists(library.file("Garten.kiv.update")));

    run(UpdateMode::Load);
    EXPECT_EQ(rows[0].available, "1.03");
    EXPECT_EQ(rows[0].size, "heruntergeladen.");
    EXPECT_EQ(book->version, 259);
    EXPECT_EQ(book->entryCount(), 5);
    EXPECT_EQ(book->name, "Mein Garten");
    EXPECT_EQ(book->category, "Lesen");
    EXPECT_EQ(book->symbol, 4);
    EXPECT_TRUE(book->linkIntra);
    EXPECT_FALSE(book->linkIn);
    EXPECT_FALSE(book->linkOut);
    EXPECT_TRUE(book->mayChange) << "permissions come from the downloaded file";
    EXPECT_TRUE(book->modified) << "so that the reader's name is written with the next save";
    // The previous file stays as Garten.kiv.old, and no .update file is left.
    EXPECT_EQ(test::loadBook(library.file("Garten.kiv.old"))->version, 258);
    EXPECT_EQ(test::loadBook(library.file("Garten.kiv"))->version, 259);
    EXPECT_FALSE(exists(library.file("Garten.kiv.update")));
}

TEST_F(UpdateFixture, currentBookIsReportedAndLoadSkipsIt)
{
    book->updateUrl = url("files/Same.kiv");
    run(UpdateMode::Check);
    EXPECT_EQ(rows[0].available, "1.02");
    EXPECT_EQ(rows[0].size, "Buch ist aktuell");
    int started = 0;
    UpdateHooks hooks;
    hooks.rowStarted = [&](int) { ++started; };
    // The rows still carry the Check's result, and Load starts no row for a book that is already
    // current.
    run(UpdateMode::Load, hooks);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(book->entryCount(), 2);
}

TEST_F(UpdateFixture, bookAddedFromAnAddressIsLoadedWithoutCheck)
{
    // Version 0 with no entries stands for a book added from an address alone, which Load fetches
    // without a prior Check.
    book->version = 0;
    book->clear();
    run(UpdateMode::Load);
    EXPECT_EQ(rows[0].size, "heruntergeladen.");
    EXPECT_EQ(book->entryCount(), 5);
}

TEST_F(UpdateFixture, loadFollowsUpToFiveRedirects)
{
    book->updateUrl = url("redirect/5/Garten.kiv");
    run(UpdateMode::Load);
    EXPECT_EQ(book->version, 259) << rows[0].available << " " << rows[0].detail;

    // Clearing the rows makes run build them again from the new address.
    rows.clear();
    book->updateUrl = url("redirect/6/Garten.kiv");
    run(UpdateMode::Check);
    EXPECT_EQ(rows[0].available, "[Fehler: keine Daten]");
    EXPECT_EQ(rows[0].detail, CurlTransport::errorText(47)); // too many redirects, in German
}

struct FailureCase {
    const char *name;
    const char *path; // below the server; "ftp" for an ftp:// source, "nofile" for a missing file
    UpdateMode mode;
    const char *available;
};

class UpdateFailures : public UpdateFixture, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the source, the book, its file and both side files must stay as they were; only the row
// texts show the error.
TEST_P(UpdateFailures, neverReplaceTheBookAndSayWhy)
{
    const FailureCase &c = GetParam();
    const std::string path = c.path;
    book->updateUrl = path == "ftp"      ? "ftp://" + server->base() + "/Garten.kiv"
                      : path == "nofile" ? library.file("gibtsnicht.kiv")
                                         : url(path);
    // With no forum host, the page path fails instead of being read as a forum.
    options.forumHost = ""; // the forum branch has no server
    run(c.mode);
    EXPECT_EQ(rows[0].available, c.available);
    EXPECT_FALSE(rows[0].detail.empty()) << "the status line tells why";
    EXPECT_EQ(book->version, 258);
    EXPECT_EQ(book->entryCount(), 2);
    EXPECT_EQ(test::loadBook(library.file("Garten.kiv"))->version, 258);
    EXPECT_FALSE(exists(library.file("Garten.kiv.update")));
    EXPECT_FALSE(exists(library.file("Garten.kiv.old")));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, UpdateFailures,
    ::testing::Values(FailureCase{"notFound", "missing", UpdateMode::Check, "[Buch nicht gefunden]"},
                      FailureCase{"notFoundLoad", "missing", UpdateMode::Load, "[Buch nicht gefunden]"},
                      FailureCase{"emptyBody", "empty", UpdateMode::Check, "[Fehler: keine Daten]"},
                      FailureCase{"emptyBodyLoad", "empty", UpdateMode::Load, "[Fehler: keine Daten]"},
                      FailureCase{"cutShort", "short/Garten.kiv", UpdateMode::Load, "[Fehler: unvollst\xE4ndig]"},
                      FailureCase{"notABook", "files/Bad.kiv", UpdateMode::Load, "[Fehler: kein g\xFCltiges Buch]"},
                      FailureCase{"ftpSource", "ftp", UpdateMode::Check, "[Fehler]"},
                      FailureCase{"missingFile", "nofile", UpdateMode::Load, "[Fehler]"},
                      FailureCase{"forumWithoutHost", "page", UpdateMode::Load, "[Fehler]"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UpdateFixture, bookWithoutAnnouncedLengthIsTakenWhenWhole)
{
    book->updateUrl = url("chunked/Garten.kiv");
    run(UpdateMode::Load);
    EXPECT_EQ(rows[0].size, "heruntergeladen.");
    EXPECT_EQ(book->version, 259);
}

TEST_F(UpdateFixture, forumSourceAppendsTheThreadAndKeepsTheVersion)
{
    book->updateUrl = url("page");
    options.forumHost = server->base();
    run(UpdateMode::Check);
    EXPECT_EQ(rows[0].available, "1.03");
    EXPECT_EQ(rows[0].size, "0");
    run(UpdateMode::Load);
    EXPECT_EQ(rows[0].size, "heruntergeladen.");
    ASSERT_EQ(book->entryCount(), 4);
    EXPECT_EQ(book->entryAt(2)->title, "Erste Frage");
    EXPECT_EQ(book->entryAt(3)->text, "So geht das.<br>");
    EXPECT_EQ(book->version, 258);
}

TEST_F(UpdateFixture, cancelEndsTheSlowRowAtOnceAndSkipsTheRest)
{
    Book *second = addReaderBook("Zweit.kiv", url("slow/Garten.kiv"));
    Book *third = addReaderBook("Dritt.kiv", url("files/Garten.kiv"));
    (void)second;
    rows = updatableRows(lexicon);
    // A marker text on the last row shows whether the run touched it after the cancel.
    rows[2].available = "1.01";
    std::atomic<bool> started{false};
    UpdateHooks hooks;
    hooks.bytes = [&](std::int64_t, std::int64_t) { started = true; };
    // When row 1 starts, a detached thread waits for its first bytes and then sets cancel, so the
    // cancel lands during the transfer. Each row start clears started, so only row 1's bytes
    // release the thread.
    hooks.rowStarted = [&](int row) { started = false; if (row == 1) std::thread([&] { while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10)); cancel = true; }).detach(); };
    const auto begin = std::chrono::steady_clock::now();
    run(UpdateMode::Load, hooks);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(rows[0].size, "heruntergeladen.");
    EXPECT_EQ(rows[1].available, "[Abbruch]");
    EXPECT_EQ(rows[2].available, "1.01") << "later rows keep their texts";
    EXPECT_EQ(third->version, 258);
    // The three-second bound shows the slow row stopped when cancel was set instead of running to
    // its end.
    EXPECT_LT(took, std::chrono::seconds(3));
    EXPECT_FALSE(exists(library.file("Zweit.kiv.update")));
}

TEST_F(UpdateFixture, localSourceIsCheckedAndCopied)
{
    // A local path stands in place of a URL; the check reads it, and the load must leave the
    // source file where it is.
    book->updateUrl = served.file("Garten.kiv");
    run(UpdateMode::Check);
    EXPECT_EQ(rows[0].available, "1.03");
    run(UpdateMode::Load);
    EXPECT_EQ(rows[0].size, "heruntergeladen.");
    EXPECT_EQ(book->version, 259);
    EXPECT_TRUE(exists(served.file("Garten.kiv"))) << "the source stays";
}

TEST_F(UpdateFixture, stalledTransferEndsWithATimeoutText)
{
    TransferOptions quick;
    // With a one-second stall limit, the stall path ends in libcurl's timeout, and the detail is
    // errorText(28).
    quick.stallTimeout = 1;
    CurlTransport impatient(quick);
    book->updateUrl = url("stall/Garten.kiv");
    rows = updatableRows(lexicon);
    runUpdate(rows, UpdateMode::Load, impatient, options, {}, &cancel);
    EXPECT_EQ(rows[0].available, "[Fehler: unvollst\xE4ndig]");
    EXPECT_EQ(rows[0].detail, CurlTransport::errorText(28));
    EXPECT_EQ(book->version, 258);
}

TEST_F(UpdateFixture, recordsThatDoNotReadPutTheOldBookBack)
{
    // The file inflates but its records do not read, so the failure shows only while loading. The
    // reader's book, its name included, must come back unchanged in memory and on disk.
    test::writeBookWithBadRecords(served.file("Records.kiv"), 259);
    book->updateUrl = url("files/Records.kiv");
    run(UpdateMode::Load);
    EXPECT_EQ(rows[0].available, "[Fehler]");
    // The literal is split because a hex escape takes every following hex digit, so \xE4digt would
    // swallow the d.
    EXPECT_NE(rows[0].detail.find("besch\xE4" "digt"), std::string::npos) << rows[0].detail;
    EXPECT_EQ(book->version, 258);
    EXPECT_EQ(book->entryCount(), 2);
    EXPECT_FALSE(book->damaged);
    EXPECT_EQ(book->name, "Mein Garten");
    EXPECT_EQ(test::loadBook(library.file("Garten.kiv"))->version, 258);
}

TEST(ReplaceBookFile, failedRenameKeepsTheOldFileAndTheBook)
{
    TempDir dir;
    test::writeVersionedBook(dir.file("Garten.kiv"), 258, 2);
    auto book = test::loadBook(dir.file("Garten.kiv"));
    // The .update file does not exist, so the rename fails and no .old file may be left behind.
    const Status st = replaceBookFile(*book, dir.file("gibtsnicht.update"));
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(book->entryCount(), 2);
    EXPECT_EQ(test::loadBook(dir.file("Garten.kiv"))->version, 258);
    EXPECT_FALSE(exists(dir.file("Garten.kiv.old")));
}

TEST(ReplaceBookFile, undeletableBackupStopsBeforeAnyRename)
{
    TempDir dir;
    test::writeVersionedBook(dir.file("Garten.kiv"), 258, 2);
    test::writeVersionedBook(dir.file("Neu.update"), 259, 4);
    // A non-empty folder named Garten.kiv.old stands where the backup would go, so replaceBookFile
    // must give up before renaming anything.
    std::filesystem::create_directories(dir.file("Garten.kiv.old/voll"));
    auto book = test::loadBook(dir.file("Garten.kiv"));
    EXPECT_FALSE(replaceBookFile(*book, dir.file("Neu.update")).ok());
    EXPECT_EQ(book->entryCount(), 2);
    EXPECT_EQ(test::loadBook(dir.file("Garten.kiv"))->version, 258);
}

TEST(HttpsSource, certificateIsCheckedAndAFailedCheckSaysSo)
{
    TempDir dir;
    const std::string cert = dir.file("cert.pem"), key = dir.file("key.pem");
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                            "-addext subjectAltName=IP:127.0.0.1 -keyout '" + key + "' -out '" + cert +
                            "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    test::writeVersionedBook(dir.file("Garten.kiv"), 259, 5);
    test::LocalServer server("httpserver.py", {dir.path(), cert, key});
    test::writeVersionedBook(dir.file("Leser.kiv"), 258, 2, "Garten",
                             "https://" + server.base() + "/files/Garten.kiv");
    Lexicon lexicon;
    Book &book = lexicon.addBook(test::loadBook(dir.file("Leser.kiv")));

    std::vector<UpdateRow> rows = updatableRows(lexicon);
    CurlTransport untrusting;
    // Without a CA file, the self-signed certificate is refused, and the detail names the
    // certificate.
    runUpdate(rows, UpdateMode::Load, untrusting, {}, {}, nullptr);
    EXPECT_EQ(rows[0].available, "[Fehler: keine Daten]");
    EXPECT_NE(rows[0].detail.find("Zertifikat"), std::string::npos) << rows[0].detail;
    EXPECT_EQ(book.version, 258);

    // The same rows run again with the certificate as the trusted CA file, and the download then
    // replaces the book.
    TransferOptions trusting;
    trusting.caFile = cert;
    CurlTransport withCa(trusting);
    runUpdate(rows, UpdateMode::Load, withCa, {}, {}, nullptr);
    EXPECT_EQ(rows[0].size, "heruntergeladen.");
    EXPECT_EQ(book.version, 259);
}

} // namespace
} // namespace kiv::core
