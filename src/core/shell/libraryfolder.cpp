/*
 * Picks the folder whose book files make up the library and, when the per-user folder cannot be
 * used, explains why in a German message. The parameterized chooseLibraryFolder tries three places
 * in turn: KIV_HOME, then the program's own folder when it is writable or already holds .kiv
 * files, then the per-user data folder, which it creates. The parameterless overload gathers those
 * places from /proc/self/exe, the environment and the password database, and tests them with
 * isWritableFolder. Paths stay in the file system's bytes and pass through fileSystemText only
 * where they go into a message.
 */
#include "libraryfolder.h"

#include "core/engine/codec.h"
#include "core/engine/systemerror.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::core {

namespace {

namespace fs = std::filesystem;

std::string withSeparator(std::string folder)
{
    // Empty input yields "/", so callers pass only folders known to be non-empty: kivHome is
    // checked for emptiness, xdgDataHome must start with a slash, and home is checked before use.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string withoutSeparator(std::string folder)
{
    // A lone "/" is kept so the root stays a path; e.g. "/data//" becomes "/data" and "/" stays
    // "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// $XDG_DATA_HOME/Kiv/, or ~/.local/share/Kiv/; a relative XDG_DATA_HOME counts as unset, as the
// base directory rules demand. Empty when neither is known.
std::string perUserFolder(const LibraryFolderPlaces &places)
{
    if (places.xdgDataHome && places.xdgDataHome[0] == '/')
        return withSeparator(places.xdgDataHome) + "Kiv/";
    if (places.home.empty())
        return {};
    return withSeparator(places.home) + ".local/share/Kiv/";
}

// Appended to every German problem message, so each one ends by pointing at KIV_HOME.
constexpr const char *kWayOut = " Setzen Sie die Umgebungsvariable KIV_HOME auf einen Ordner, in dem Sie schreiben "
                                "d\xFCrfen.";

} // namespace

// Any error opening or stepping through the folder ends the scan and counts as no books; the
// extension is compared exactly, subfolders are not searched, and an entry of any type with that
// extension counts.
bool holdsBookFiles(const std::string &folder)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".kiv")
            return true;
    return false;
}

// A folder counts only when stat finds a directory and access grants both write and search rights,
// which access checks for the real user id.
bool isWritableFolder(const std::string &folder)
{
    struct stat st {};
    return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

LibraryFolderChoice chooseLibraryFolder(const LibraryFolderPlaces &places,
                                        const std::function<bool(const std::string &)> &writable)
{
    // A non-empty KIV_HOME wins without being checked for existence or writability, and no problem
    // is ever reported for it.
    if (places.kivHome && *places.kivHome)
        return {withSeparator(places.kivHome), {}};

    // A build tree or a copy in the user's own folder keeps its books beside the program.
    const std::size_t slash = places.programFile.find_last_of('/');
    // With no slash, which includes an empty programFile when /proc/self/exe could not be read,
    // the current folder "./" is used; otherwise the folder keeps its trailing slash, e.g.
    // "/opt/kiv/bin/kiv" gives "/opt/kiv/bin/".
    const std::string programFolder = slash == std::string::npos ? "./" : places.programFile.substr(0, slash + 1);
    // So does a library on a medium or share the user may only read: its books stay readable.
    if (writable(programFolder) || holdsBookFiles(programFolder))
        return {programFolder, {}};

    // An installed program's folder belongs to the system.
    LibraryFolderChoice choice;
    choice.folder = perUserFolder(places);
    // No XDG_DATA_HOME and no home folder: the choice comes back with an empty folder and only a
    // problem.
    if (choice.folder.empty()) {
        choice.problem = std::string("F\xFCr die Bibliothek ist kein Ordner bekannt: in den Ordner des Programms \"") +
                         fileSystemText(withoutSeparator(programFolder)) +
                         "\" darf nicht geschrieben werden, und ein Benutzerordner ist nicht bekannt." + kWayOut;
        return choice;
    }
    const std::string shown = fileSystemText(withoutSeparator(choice.folder));
    std::error_code ec;
    // create_directories also succeeds when the folder already exists. On failure the problem is
    // set but the per-user path is still returned as the folder.
    fs::create_directories(choice.folder, ec);
    if (ec)
        choice.problem = "Der Ordner \"" + shown + "\" f\xFCr die Bibliothek konnte nicht angelegt werden: " +
                         systemErrorText(ec) + "." + kWayOut;
    else if (!writable(choice.folder))
        choice.problem = "In den Ordner \"" + shown + "\" f\xFCr die Bibliothek darf nicht geschrieben werden." + kWayOut;
    return choice;
}

LibraryFolderChoice chooseLibraryFolder()
{
    std::error_code ec;
    // If the link cannot be read, programFile stays empty and the program folder falls back to
    // "./".
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    LibraryFolderPlaces places;
    places.programFile = ec ? std::string() : exe.string();
    places.kivHome = std::getenv("KIV_HOME");
    places.xdgDataHome = std::getenv("XDG_DATA_HOME");
    // HOME wins when set and non-empty; otherwise the password entry of the real user id supplies
    // the home folder, and when neither is available home stays empty.
    if (const char *home = std::getenv("HOME"); home && *home) {
        places.home = home;
    } else if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir) {
        places.home = user->pw_dir;
    }
    return chooseLibraryFolder(places);
}

// Drops any problem text; a caller that has to show it uses chooseLibraryFolder instead.
std::string libraryFolder() { return chooseLibraryFolder().folder; }

} // namespace kiv::core
