/*
 * Tests how the library folder is chosen. A table of cases feeds chooseLibraryFolder a program
 * file, KIV_HOME, XDG data home and home, along with a writability check in which the program
 * folder's answer comes from the case. Each "@" is expanded to a fresh temporary folder, so
 * per-user folders are really created and can be checked on disk. Separate tests cover the German
 * messages for a per-user folder that cannot be made or written, and a read-only program folder
 * that already holds a book. They also cover a missing home, isWritableFolder itself, and
 * libraryFolder() as the running test binary sees it.
 */
#include "core/shell/libraryfolder.h"

#include "support/casename.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

using namespace kiv::core;
using kiv::test::TempDir;
namespace fs = std::filesystem;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// "@" in a case stands for a fresh temporary folder, so that a per-user folder can be made.
struct FolderCase {
    const char *name;
    std::string programFile;
    // Pointers, so nullptr means the variable is unset; the table shows that an empty string is
    // ignored just the same.
    const char *kivHome;
    const char *xdgDataHome;
    std::string home;
    // The writability answer the test's check gives for "/opt/kiv/bin/" and "./", the two folders
    // these program files lead to.
    bool programFolderWritable;
    // The folder expected back, always ending in '/'; any "@" in it is expanded like the inputs.
    std::string expected;
};

// Replaces every '@' with tmp, so "@/xdg" with tmp "/t/x" becomes "/t/x/xdg".
std::string expand(std::string text, const std::string &tmp)
{
    // Searching resumes behind the inserted text, so an '@' inside tmp itself is never replaced
    // again.
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + tmp.size()))
        text.replace(at, 1, tmp);
    return text;
}

class LibraryFolderRule : public testing::TestWithParam<FolderCase> {};

TEST_P(LibraryFolderRule, kivHomeThenWritableProgramFolderThenPerUserFolder)
{
    const FolderCase &c = GetParam();
    TempDir tmp;
    // TempDir paths end in a separator, so it is dropped here; otherwise "@/xdg" would expand to a
    // path with "//".
    const std::string root = tmp.path().substr(0, tmp.path().size() - 1);
    LibraryFolderPlaces places;
    places.programFile = expand(c.programFile, root);
    // Kept in a local string so that the c_str() pointer handed to places stays valid during
    // chooseLibraryFolder.
    const std::string xdg = c.xdgDataHome ? expand(c.xdgDataHome, root) : std::string();
    places.kivHome = c.kivHome;
    places.xdgDataHome = c.xdgDataHome ? xdg.c_str() : nullptr;
    places.home = expand(c.home, root);
    // Tests run as any user, root too, so the program folder's permission is given, not made.
    const auto writable = [&](const std::string &folder) {
        // "/opt/kiv/bin/kiv" leads to "/opt/kiv/bin/", and an empty program file leads to "./";
        // every other folder is checked for real.
        if (folder == "/opt/kiv/bin/" || folder == "./")
            return c.programFolderWritable;
        return isWritableFolder(folder);
    };

    const LibraryFolderChoice choice = chooseLibraryFolder(places, writable);
    const std::string expected = expand(c.expected, root);
    EXPECT_EQ(choice.folder, expected);
    EXPECT_EQ(choice.problem, "");
    // Only results under the temporary root are per-user folders, so only those must exist after
    // the choice.
    if (expected.starts_with(root)) {
        EXPECT_TRUE(fs::is_directory(expected)) << "the per-user folder is made when missing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryFolderRule,
    testing::Values(
        FolderCase{"kivHome_getsSeparator", "/opt/kiv/bin/kiv", "/home/u/buecher", "@/xdg", "@", true, "/home/u/buecher/"},
        FolderCase{"kivHome_keepsSeparator", "/opt/kiv/bin/kiv", "/home/u/b/", nullptr, "@", false, "/home/u/b/"},
        FolderCase{"writableProgramFolder", "/opt/kiv/bin/kiv", nullptr, "@/xdg", "@", true, "/opt/kiv/bin/"},
        FolderCase{"emptyKivHome_isIgnored", "/opt/kiv/bin/kiv", "", "@/xdg", "@", true, "/opt/kiv/bin/"},
        FolderCase{"noProgramFileKnown_isCurrent", "", nullptr, "@/xdg", "@", true, "./"},
        FolderCase{"installedProgram_usesXdgDataHome", "/opt/kiv/bin/kiv", nullptr, "@/xdg", "@/home", false,
                   "@/xdg/Kiv/"},
        FolderCase{"xdgDataHomeWithSeparator", "/opt/kiv/bin/kiv", "", "@/xdg/", "@/home", false, "@/xdg/Kiv/"},
        FolderCase{"noXdgDataHome_usesHomeLocalShare", "/opt/kiv/bin/kiv", nullptr, nullptr, "@/home", false,
                   "@/home/.local/share/Kiv/"},
        FolderCase{"emptyXdgDataHome_isIgnored", "/opt/kiv/bin/kiv", nullptr, "", "@/home/", false,
                   "@/home/.local/share/Kiv/"},
        // Relative paths in these variables are invalid and are to be ignored.
        FolderCase{"relativeXdgDataHome_isIgnored", "/opt/kiv/bin/kiv", nullptr, "daten", "@/home", false,
                   "@/home/.local/share/Kiv/"}),
    kiv::test::CaseName{});

// XDG data home names a plain file, so "datei/Kiv" cannot be created. Because every folder is
// reported unwritable, the program folder drops out and the per-user folder is still returned,
// along with the problem.
TEST(LibraryFolder, perUserFolderThatCannotBeMade_isReportedInGerman)
{
    TempDir tmp;
    kiv::test::writeFile(tmp.file("datei"), "kein Ordner");
    LibraryFolderPlaces places;
    places.programFile = "/opt/kiv/bin/kiv";
    const std::string xdg = tmp.file("datei");
    places.xdgDataHome = xdg.c_str();
    const LibraryFolderChoice choice = chooseLibraryFolder(places, [](const std::string &) { return false; });
    EXPECT_EQ(choice.folder, tmp.file("datei/Kiv/"));
    EXPECT_NE(choice.problem.find("Der Ordner \"" + tmp.file("datei/Kiv") + "\" f\xFCr die Bibliothek konnte nicht "
                                  "angelegt werden"),
              std::string::npos)
        << choice.problem;
    // Besides the folder, the message must point to KIV_HOME as the way to choose another library.
    EXPECT_NE(choice.problem.find("KIV_HOME"), std::string::npos) << "the message names the way out";
}

// Here the per-user folder exists but the check calls it unwritable; the folder is still returned,
// with a problem saying so.
TEST(LibraryFolder, perUserFolderThatMayNotBeWritten_isReported)
{
    TempDir tmp;
    fs::create_directories(tmp.file("xdg/Kiv"));
    LibraryFolderPlaces places;
    places.programFile = "/opt/kiv/bin/kiv";
    const std::string xdg = tmp.file("xdg");
    places.xdgDataHome = xdg.c_str();
    const LibraryFolderChoice choice = chooseLibraryFolder(places, [](const std::string &) { return false; });
    EXPECT_EQ(choice.folder, tmp.file("xdg/Kiv/"));
    EXPECT_NE(choice.problem.find("darf nicht geschrieben werden"), std::string::npos) << choice.problem;
}

// The program folder already holds a ".kiv" book, so it stays the library although the check calls
// it unwritable, and no per-user folder is made.
TEST(LibraryFolder, programFolderWithBooks_staysTheLibraryWhenOnlyReadable)
{
    TempDir tmp;
    kiv::test::writeFile(tmp.file("staedte.kiv"), "VZLC");
    LibraryFolderPlaces places;
    places.programFile = tmp.file("kiv");
    const std::string xdg = tmp.file("xdg");
    places.xdgDataHome = xdg.c_str();
    const LibraryFolderChoice choice = chooseLibraryFolder(places, [](const std::string &) { return false; });
    EXPECT_EQ(choice.folder, tmp.path());
    EXPECT_EQ(choice.problem, "");
    EXPECT_FALSE(fs::exists(tmp.file("xdg/Kiv"))) << "no per-user folder is made";
}

// Only programFile is set and it is unwritable, so no folder can be chosen: the folder is empty
// and the problem names KIV_HOME.
TEST(LibraryFolder, noHomeKnown_isReported)
{
    LibraryFolderPlaces places;
    places.programFile = "/opt/kiv/bin/kiv";
    const LibraryFolderChoice choice = chooseLibraryFolder(places, [](const std::string &) { return false; });
    EXPECT_EQ(choice.folder, "");
    EXPECT_NE(choice.problem.find("KIV_HOME"), std::string::npos) << choice.problem;
}

// A trailing separator is optional. A missing folder, a plain file and an empty string are all
// rejected.
TEST(LibraryFolder, writableFolder_isAnExistingFolderThisUserMayWriteIn)
{
    TempDir tmp;
    kiv::test::writeFile(tmp.file("datei"), "x");
    EXPECT_TRUE(isWritableFolder(tmp.path()));
    EXPECT_TRUE(isWritableFolder(tmp.path().substr(0, tmp.path().size() - 1)));
    EXPECT_FALSE(isWritableFolder(tmp.file("fehlt/")));
    EXPECT_FALSE(isWritableFolder(tmp.file("datei")));
    EXPECT_FALSE(isWritableFolder(""));
}

// With KIV_HOME unset, the real libraryFolder is expected to pick the folder holding this test
// binary, which requires that folder to be writable.
TEST(LibraryFolder, runningProgram_usesItsOwnFolder_whenItMayWriteThere)
{
    unsetenv("KIV_HOME");
    const std::string folder = libraryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(fs::exists(folder + "kiv_shellcore_tests"));
}

} // namespace
