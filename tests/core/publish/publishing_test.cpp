/*
 * Tests the proposals the publish step makes for a book (next version, protection level, target)
 * and what publishBook does. It can write a reader's copy to a file or upload it to an FTP server
 * started on loopback. The fixtures write a source book to disk, fill a PublishChoice and call
 * publishBook with a CurlTransport. The tests then reload the written copy and inspect the source,
 * which publishBook changes in place. The failure cases check which stage broke and whether the
 * source had already been changed.
 */
#include "localserver.h"
#include "publishtestutil.h"
#include "support/tempdir.h"

#include "core/engine/book.h"
#include "core/publish/curltransport.h"
#include "core/publish/publishing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <netinet/in.h>

namespace kiv::core {
namespace {

using test::TempDir;

struct VersionCase {
    std::int32_t version;
    int major;
    int minor;
};

class ProposeVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ProposeVersion, nextMinorWithCarry)
{
    const VersionPair v = proposeVersion(GetParam().version);
    EXPECT_EQ(v.major, GetParam().major);
    EXPECT_EQ(v.minor, GetParam().minor);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProposeVersion,
                         ::testing::Values(VersionCase{0, 1, 0}, VersionCase{261, 1, 6}, VersionCase{355, 2, 0},
                                           VersionCase{256, 1, 1}),
                         [](const auto &info) { return "v" + std::to_string(info.param.version); });

TEST(ProposeLevel, neverPublishedProposesTextProtection)
{
    Book book;
    book.mayExport = true; // permissions of a book never published say nothing
    EXPECT_EQ(proposeLevel(book), 3);
}

// The level counts the rights taken away in order: export off gives 1, change off as well gives 2,
// and copy off too gives 3. authorCopy is set in every round to show that it plays no part.
TEST(ProposeLevel, republishingProposesThePreviousLevelIgnoringAuthorCopy)
{
    for (int level = 0; level < 4; ++level) {
        Book book;
        book.publishTarget = "ftp://host/Garten.kiv";
        book.authorCopy = true;
        book.mayExport = level < 1;
        book.mayChange = level < 2;
        book.mayCopy = level < 3;
        EXPECT_EQ(proposeLevel(book), level);
    }
}

// With no earlier target, the proposal is a file of the same name in a publish subfolder beside
// the book. Internet update is off, the address holds only the scheme, and the level is 3.
TEST(OpeningChoice, neverPublishedStartsWithTheFileInThePublishFolder)
{
    Book book("/lib/Garten.kiv");
    const PublishChoice c = openingChoice(book);
    EXPECT_FALSE(c.ftp);
    EXPECT_EQ(c.fileName, "/lib/publish/Garten.kiv");
    EXPECT_FALSE(c.internetUpdate);
    EXPECT_EQ(c.updateAddress, "http://");
    EXPECT_EQ(c.level, 3);
}

TEST(OpeningChoice, republishingKeepsFtpAddressUpdateAddressAndLevel)
{
    Book book("/lib/Garten.kiv");
    book.publishTarget = "ftp://host:2121/books/Garten.kiv";
    book.updateUrl = "http://host/books/Garten.kiv";
    book.mayExport = false;
    book.version = 261;
    const PublishChoice c = openingChoice(book);
    EXPECT_TRUE(c.ftp);
    EXPECT_EQ(c.address, "host:2121/books/Garten.kiv");
    EXPECT_TRUE(c.internetUpdate);
    EXPECT_EQ(c.updateAddress, "http://host/books/Garten.kiv");
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.major, 1);
    EXPECT_EQ(c.minor, 6);
}

TEST(OpeningChoice, previousFileTargetIsProposedAgain)
{
    Book book("/lib/Garten.kiv");
    book.publishTarget = "/srv/share/Garten.kiv";
    EXPECT_EQ(openingChoice(book).fileName, "/srv/share/Garten.kiv");
}

// The source has version 258 and three entries. The choice asks for version 1.3, level 2, an
// update address and a target two folders deep that does not exist yet.
class PublishToFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeVersionedBook(dir.file("Garten.kiv"), 258);
        source = test::loadBook(dir.file("Garten.kiv"));
        choice.fileName = dir.file("out/sub/Garten.kiv");
        choice.internetUpdate = true;
        choice.updateAddress = "http://host/Garten.kiv";
        choice.major = 1;
        choice.minor = 3;
        choice.level = 2;
    }

    TempDir dir;
    std::unique_ptr<Book> source;
    PublishChoice choice;
    CurlTransport transport;
};

TEST_F(PublishToFile, copyIsReadersBookAndSourceIsAuthorsCopy)
{
    const PublishOutcome out = publishBook(*source, choice, transport, {}, nullptr);
    ASSERT_TRUE(out.done) << out.message;
    EXPECT_EQ(out.caption, "Publikationsdatei erstellt");
    EXPECT_EQ(out.message, "Fertig.");

    auto copy = test::loadBook(choice.fileName);
    // Level 2 takes away export and change but leaves copy, as in the ProposeLevel rule.
    EXPECT_FALSE(copy->mayExport);
    EXPECT_FALSE(copy->mayChange);
    EXPECT_TRUE(copy->mayCopy);
    EXPECT_FALSE(copy->authorCopy);
    EXPECT_EQ(copy->publishTarget, "");
    // The chosen 1.3 gives 256 + 3 = 259, in the copy and the source alike.
    EXPECT_EQ(copy->version, 259);
    EXPECT_EQ(copy->updateUrl, "http://host/Garten.kiv");
    EXPECT_EQ(copy->entryCount(), 3);

    EXPECT_TRUE(source->authorCopy);
    EXPECT_FALSE(source->mayChange);
    EXPECT_EQ(source->publishTarget, choice.fileName);
    EXPECT_EQ(source->version, 259);
    EXPECT_TRUE(source->modified);
}

TEST_F(PublishToFile, notUpdatableGivesBothBooksNoUpdateAddress)
{
    // An old update address must be cleared from both books when updates are switched off, not
    // only left out of the copy.
    source->updateUrl = "http://old/Garten.kiv";
    choice.internetUpdate = false;
    ASSERT_TRUE(publishBook(*source, choice, transport, {}, nullptr).done);
    EXPECT_EQ(source->updateUrl, "");
    EXPECT_EQ(test::loadBook(choice.fileName)->updateUrl, "");
}

TEST_F(PublishToFile, unwritableCopyLeavesTheSourceUntouched)
{
    // A plain file named blocker stands where the target's folder would have to be created, so
    // writing the copy fails.
    test::writeFile(dir.file("blocker"), "x"); // a file where a folder would have to be
    choice.fileName = dir.file("blocker/Garten.kiv");
    const PublishOutcome out = publishBook(*source, choice, transport, {}, nullptr);
    EXPECT_FALSE(out.done);
    EXPECT_FALSE(out.message.empty());
    EXPECT_FALSE(source->authorCopy);
    EXPECT_FALSE(source->modified);
    EXPECT_EQ(source->version, 258);
    EXPECT_EQ(source->publishTarget, "");
}

TEST_F(PublishToFile, refusesToWriteOverTheAuthorsOwnFile)
{
    // The target is the source's own path. The file on disk must keep the author's rights, which
    // is checked by loading it again.
    choice.fileName = dir.file("Garten.kiv");
    const PublishOutcome out = publishBook(*source, choice, transport, {}, nullptr);
    EXPECT_FALSE(out.done);
    EXPECT_FALSE(source->authorCopy);
    EXPECT_FALSE(test::loadBook(dir.file("Garten.kiv"))->authorCopy);
    EXPECT_TRUE(test::loadBook(dir.file("Garten.kiv"))->mayChange);
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    // Binding to port 0 lets the system pick a free loopback port, and getsockname reads it back.
    // The socket never listens and is closed at once, so nothing answers on that port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Each test starts its own FTP server over a fresh home folder with a books subfolder, and passes
// it autor and geheim. The source book has version 0. The address ends in a folder, so the upload
// keeps the book's file name.
class PublishToFtp : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(ftpHome.file("books"));
        server = std::make_unique<test::LocalServer>("ftpserver.py",
                                                     std::vector<std::string>{ftpHome.path(), "autor", "geheim"});
        test::writeVersionedBook(library.file("Garten.kiv"), 0);
        source = test::loadBook(library.file("Garten.kiv"));
        choice.ftp = true;
        choice.address = server->base() + "/books/";
        choice.user = "autor";
        choice.password = "geheim";
        choice.level = 2;
    }

    // The hooks record each status text in order but keep only the last progress percentage.
    PublishOutcome publish()
    {
        PublishHooks hooks;
        hooks.status = [this](const std::string &s) { statuses.push_back(s); };
        hooks.progress = [this](int p) { lastPercent = p; };
        return publishBook(*source, choice, transport, hooks, nullptr);
    }

    TempDir ftpHome;
    TempDir library;
    std::unique_ptr<test::LocalServer> server;
    std::unique_ptr<Book> source;
    PublishChoice choice;
    CurlTransport transport;
    std::vector<std::string> statuses;
    int lastPercent = -1;
};

TEST_F(PublishToFtp, uploadsTheReadersCopyWithStagesAndProgress)
{
    const PublishOutcome out = publish();
    ASSERT_TRUE(out.done) << out.message << " " << out.detail;
    EXPECT_EQ(out.caption, "Fertig.");
    EXPECT_EQ(out.message, "Buch wurde publiziert");
    EXPECT_EQ(out.statusText, "Beendet");
    EXPECT_EQ(lastPercent, 100);
    const std::vector<std::string> expected{"Verbinde mit 127.0.0.1", "Anmelden an 127.0.0.1",
                                            "Verzeichnis wechseln nach /books/", "Hochladen..."};
    EXPECT_EQ(statuses, expected);

    auto uploaded = test::loadBook(ftpHome.file("books/Garten.kiv"));
    EXPECT_FALSE(uploaded->damaged);
    EXPECT_EQ(uploaded->entryCount(), 3);
    EXPECT_FALSE(uploaded->authorCopy);
    EXPECT_FALSE(uploaded->mayChange);
    EXPECT_EQ(uploaded->version, 256);
    // The stored target carries neither user nor password.
    EXPECT_EQ(source->publishTarget, "ftp://" + server->base() + "/books/");
    EXPECT_TRUE(source->authorCopy);
}

// Only the source remains in the library folder, so no temporary reader's copy is left beside it.
TEST_F(PublishToFtp, temporaryCopyNeverLandsInTheLibraryFolder)
{
    ASSERT_TRUE(publish().done);
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(library.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Garten.kiv"});
}

struct FtpFailureCase {
    const char *name;
    const char *message;
    // True when publishBook had already changed the source before the stage failed.
    bool settingsApplied;
};

class PublishToFtpFails : public PublishToFtp, public ::testing::WithParamInterface<FtpFailureCase> {};

// Connect and login fail before the settings are applied, so the source stays untouched. A missing
// folder fails after that point, so the source is already the author's copy, has a target and is
// marked modified. Every case leaves the caption empty, the status Abgebrochen and a non-empty
// detail.
TEST_P(PublishToFtpFails, saysWhatFailedAndKeepsTheBookBeforeLogin)
{
    const std::string which = GetParam().name;
    // Each case breaks one stage: a port nothing listens on, a wrong password, or a folder missing
    // from the server's home.
    if (which == "connect")
        choice.address = "127.0.0.1:" + std::to_string(closedPort()) + "/books/";
    else if (which == "login")
        choice.password = "falsch";
    else
        choice.address = server->base() + "/gibtsnicht/";
    const PublishOutcome out = publish();
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.message, GetParam().message);
    EXPECT_EQ(out.caption, "");
    EXPECT_EQ(out.statusText, "Abgebrochen");
    EXPECT_FALSE(out.detail.empty());
    EXPECT_EQ(out.settingsApplied, GetParam().settingsApplied);
    EXPECT_EQ(source->authorCopy, GetParam().settingsApplied);
    EXPECT_EQ(source->modified, GetParam().settingsApplied);
    EXPECT_EQ(source->publishTarget.empty(), !GetParam().settingsApplied);
}

INSTANTIATE_TEST_SUITE_P(Stages, PublishToFtpFails,
                         ::testing::Values(FtpFailureCase{"connect", "Verbindung (CONNECT) fehlgeschlagen.", false},
                                           FtpFailureCase{"login", "Authentisierung fehlgeschlagen.", false},
                                           FtpFailureCase{"folder", "Wechseln des Verzeichnisses fehlgeschlagen.",
                                                          true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kiv::core
