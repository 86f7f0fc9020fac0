/*
 * Checks how splitFtpAddress breaks an address of the form user:password@host:port/folder/file
 * into parts, and how display() shows it again. Each table case runs through one parameterised
 * test. That test passes a fixed local book path, whose file name fills in the remote file when
 * the address ends in a folder. A second test checks the scheme on its own.
 */
#include "core/publish/ftpaddress.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

struct SplitCase {
    const char *name;
    const char *address;
    const char *user;     // nullptr: no user in the address
    const char *password; // nullptr: no password in the address
    const char *host;
    int port;
    const char *directory;
    const char *file;
    const char *display;
};

class SplitFtpAddress : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFtpAddress, splitsAsUrl)
{
    const SplitCase &c = GetParam();
    const FtpAddress a = splitFtpAddress(c.address, "/home/leser/kiv/Garten.kiv");
    // A null user or password in the case means the has-flag must be false, and the text is then
    // not compared.
    EXPECT_EQ(a.hasUser, c.user != nullptr);
    EXPECT_EQ(a.hasPassword, c.password != nullptr);
    if (c.user) {
        EXPECT_EQ(a.user, c.user);
    }
    if (c.password) {
        EXPECT_EQ(a.password, c.password);
    }
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.directory, c.directory);
    EXPECT_EQ(a.remoteFile, c.file);
    EXPECT_EQ(a.display(), c.display);
}

// The cases show these rules. A missing port, a port that is not a number, or one above 65535
// (70000) falls back to 21. Port 21 is left out of display(), and no case shows credentials in
// display(). The last '@' ends the credentials, so the password keeps its own '@' and its %3A
// becomes ':'. A last segment without a trailing slash is taken as the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFtpAddress,
    ::testing::Values(
        SplitCase{"userPasswordPortAndFolder", "autor:geheim@ftp.example.org:2121/books/", "autor", "geheim",
                  "ftp.example.org", 2121, "/books/", "Garten.kiv", "ftp.example.org:2121/books/Garten.kiv"},
        SplitCase{"hostOnly", "ftp.example.org", nullptr, nullptr, "ftp.example.org", 21, "/", "Garten.kiv",
                  "ftp.example.org/Garten.kiv"},
        SplitCase{"schemeIsDropped", "ftp://ftp.example.org/a/b/Neu.kiv", nullptr, nullptr, "ftp.example.org", 21,
                  "/a/b/", "Neu.kiv", "ftp.example.org/a/b/Neu.kiv"},
        SplitCase{"port21IsNotShown", "host:21/x/", nullptr, nullptr, "host", 21, "/x/", "Garten.kiv",
                  "host/x/Garten.kiv"},
        SplitCase{"portNotANumber", "host:abc/x/", nullptr, nullptr, "host", 21, "/x/", "Garten.kiv",
                  "host/x/Garten.kiv"},
        SplitCase{"portOutOfRange", "host:70000/", nullptr, nullptr, "host", 21, "/", "Garten.kiv",
                  "host/Garten.kiv"},
        SplitCase{"userWithoutPassword", "autor@host/", "autor", nullptr, "host", 21, "/", "Garten.kiv",
                  "host/Garten.kiv"},
        SplitCase{"passwordWithAtAndEncoding", "autor:ge@h%3Aeim@host/", "autor", "ge@h:eim", "host", 21, "/",
                  "Garten.kiv", "host/Garten.kiv"},
        SplitCase{"fileWithoutFolder", "host/Buch.kiv", nullptr, nullptr, "host", 21, "/", "Buch.kiv",
                  "host/Buch.kiv"}),
    [](const ::testing::TestParamInfo<SplitCase> &info) { return std::string(info.param.name); });

// The scheme comes back lower-cased, and it is empty when the address has none.
TEST(SplitFtpAddressScheme, keepsSchemeLowerCase)
{
    EXPECT_EQ(splitFtpAddress("FTPS://host/", "b.kiv").scheme, "ftps");
    EXPECT_EQ(splitFtpAddress("host/", "b.kiv").scheme, "");
}

} // namespace
} // namespace kiv::core
