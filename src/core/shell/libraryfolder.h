#pragma once

#include <string>

namespace kiv::core {

// The folder whose "*.kiv" files make up the library, with a trailing separator: the value of
// KIV_HOME when it is set and not empty, else the folder that holds the program file. Paths
// are in the file system's own bytes.
std::string libraryFolder(const std::string &programFile, const char *kivHome);
// The same for the running program (its file found through /proc/self/exe) and its environment.
std::string libraryFolder();

} // namespace kiv::core
