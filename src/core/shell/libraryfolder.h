#pragma once

#include <functional>
#include <string>

namespace kiv::core {

// Where the library could live, as the running program finds it.
struct LibraryFolderPlaces {
    std::string programFile;           // the program's file; empty when unknown
    const char *kivHome = nullptr;     // $KIV_HOME
    const char *xdgDataHome = nullptr; // $XDG_DATA_HOME
    std::string home;                  // the user's home folder; empty when unknown
};

struct LibraryFolderChoice {
    std::string folder;  // with a trailing separator; empty when no folder is known at all
    std::string problem; // German (Windows-1252) when the per-user folder cannot be used
};

// Whether the folder holds at least one "*.kiv" file.
bool holdsBookFiles(const std::string &folder);
// Whether folder exists and this user may make files in it.
bool isWritableFolder(const std::string &folder);

// The folder whose "*.kiv" files make up the library, with a trailing separator: KIV_HOME when
// it is set and not empty; else the folder that holds the program file when the user may write
// there (a build tree, a copy in one's own folder) or when it holds books (a library the user
// may only read); else the per-user folder
// $XDG_DATA_HOME/Kiv (~/.local/share/Kiv without it), made when missing. Paths are in the file
// system's own bytes.
LibraryFolderChoice chooseLibraryFolder(const LibraryFolderPlaces &places,
                                        const std::function<bool(const std::string &)> &writable = isWritableFolder);
// The same for the running program (its file found through /proc/self/exe) and its environment.
LibraryFolderChoice chooseLibraryFolder();
// chooseLibraryFolder().folder
std::string libraryFolder();

} // namespace kiv::core
