#include "libraryfolder.h"

#include <cstdlib>
#include <filesystem>

namespace kiv::core {

namespace {

std::string withSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string libraryFolder(const std::string &programFile, const char *kivHome)
{
    if (kivHome && *kivHome)
        return withSeparator(kivHome);
    const std::size_t slash = programFile.find_last_of('/');
    if (slash == std::string::npos)
        return "./";
    return programFile.substr(0, slash + 1);
}

std::string libraryFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return libraryFolder(ec ? std::string() : exe.string(), std::getenv("KIV_HOME"));
}

} // namespace kiv::core
