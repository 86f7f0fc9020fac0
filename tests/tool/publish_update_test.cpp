/*
 * Runs kiv-tool's publish and update commands against local FTP and HTTP servers started from
 * Python scripts. Publishing uploads a reader's copy of a book, or writes it to a file, and stamps
 * the author's file with the version and the target. A failed login must leave the author's file
 * unchanged. The update test serves a newer book over HTTP, lists it with --check and then
 * downloads it.
 */
#include "core/publish/localserver.h" // the test servers of the publishing tests
#include "toolrun.h"

#include "core/engine/book.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kiv::test {
namespace {

std::unique_ptr<core::Book> readBook(const std::string &path)
{
    // Only EXPECT is used, so a failed load is reported but the caller still gets the book and
    // goes on checking it.
    auto book = std::make_unique<core::Book>(path);
    EXPECT_TRUE(book->load().ok());
    return book;
}

class PublishCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The upload targets /books/ under the FTP home, so that folder must exist.
        std::filesystem::create_directories(ftpHome.file("books"));
        server = std::make_unique<LocalServer>("ftpserver.py", std::vector<std::string>{ftpHome.path(), "autor", "geheim"});
        writeTestBook(dir.file("Garten.kiv"), "Garten", "Hobby", {{"Rosen", "schneiden"}, {"Tulpen", "pflanzen"}});
    }

    TempDir dir;
    TempDir ftpHome;
    std::unique_ptr<LocalServer> server;
};

TEST_F(PublishCommand, uploadsAndStampsTheAuthorsBookWithoutThePassword)
{
    const ToolRun run = runKivTool(dir, {"publish", dir.file("Garten.kiv"), "--ftp",
                                         "ftp://autor:geheim@" + server->base() + "/books/", "--level", "2",
                                         "--update-url", "http://example.org/Garten.kiv", "--version", "1.04"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.lines(), std::vector<std::string>{"Buch wurde publiziert"});

    auto published = readBook(ftpHome.file("books/Garten.kiv"));
    EXPECT_EQ(published->entryCount(), 2);
    EXPECT_FALSE(published->authorCopy);
    EXPECT_FALSE(published->mayChange);
    EXPECT_TRUE(published->mayCopy);
    // --version 1.04 becomes 260, which is 0x104: the digits are read as hexadecimal, with 1 in
    // the high byte and 04 in the low byte.
    EXPECT_EQ(published->version, 260);
    EXPECT_EQ(published->updateUrl, "http://example.org/Garten.kiv");

    auto author = readBook(dir.file("Garten.kiv"));
    EXPECT_TRUE(author->authorCopy);
    EXPECT_EQ(author->version, 260);
    EXPECT_EQ(author->publishTarget, "ftp://" + server->base() + "/books/Garten.kiv");
    // The stored target keeps the server and path of the --ftp URL but not its user and password,
    // and the password appears nowhere in the file.
    EXPECT_EQ(readFile(dir.file("Garten.kiv")).find("geheim"), std::string::npos);
}

TEST_F(PublishCommand, failedLoginLeavesTheBookFileAsItWas)
{
    const std::string before = readFile(dir.file("Garten.kiv"));
    const ToolRun run = runKivTool(dir, {"publish", dir.file("Garten.kiv"), "--ftp",
                                         "ftp://autor:falsch@" + server->base() + "/books/", "--level", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Authentisierung fehlgeschlagen."), std::string::npos) << run.err;
    EXPECT_EQ(readFile(dir.file("Garten.kiv")), before);
}

TEST_F(PublishCommand, fileTargetWritesTheReadersCopy)
{
    const ToolRun run =
        runKivTool(dir, {"publish", dir.file("Garten.kiv"), "--file", dir.file("out/Garten.kiv"), "--level", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Level 3 gives a copy that may not be copied, unlike level 2 above; the author's book then
    // records the plain file path as its target.
    EXPECT_FALSE(readBook(dir.file("out/Garten.kiv"))->mayCopy);
    EXPECT_EQ(readBook(dir.file("Garten.kiv"))->publishTarget, dir.file("out/Garten.kiv"));
}

TEST(UpdateCommand, checkThenLoadOverHttp)
{
    TempDir served;
    TempDir library;
    {
        core::Book offer;
        offer.name = "Garten";
        // 259 is 0x103 and prints as 1.03; the reader's 258 prints as 1.02.
        offer.version = 259;
        for (const char *title : {"A", "B", "C"}) {
            auto e = offer.makeEntry();
            e->title = title;
            ASSERT_TRUE(offer.addEntry(std::move(e)).ok());
        }
        ASSERT_TRUE(offer.writeToFile(served.file("Garten.kiv")).ok());
    }
    LocalServer server("httpserver.py", {served.path()});
    {
        core::Book reader;
        reader.name = "Mein Garten";
        reader.version = 258;
        // This URL is what makes update find the book. Eigen.kiv has none, so it is expected in
        // neither listing.
        reader.updateUrl = "http://" + server.base() + "/files/Garten.kiv";
        ASSERT_TRUE(reader.writeToFile(library.file("Garten.kiv")).ok());
    }
    writeTestBook(library.file("Eigen.kiv"), "Eigen", "", {{"x", "y"}});
    const std::string size = std::to_string(std::filesystem::file_size(served.file("Garten.kiv")));

    const ToolRun check = runKivTool(library, {"update", library.path(), "--check"});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.lines(), std::vector<std::string>{"Garten.kiv\t1.02\t1.03\t" + size});

    const ToolRun load = runKivTool(library, {"update", library.path()});
    ASSERT_EQ(load.exitCode, 0) << load.err;
    EXPECT_EQ(load.lines(), std::vector<std::string>{"Garten.kiv\t1.02\t1.03\theruntergeladen."});
    auto updated = readBook(library.file("Garten.kiv"));
    EXPECT_EQ(updated->version, 259);
    EXPECT_EQ(updated->entryCount(), 3);
    // The entries and the version come from the download, but the library's own book name is kept.
    EXPECT_EQ(updated->name, "Mein Garten");
}

} // namespace
} // namespace kiv::test
