/*
 * Builds a FileIdentity from stat data, folding each time given as seconds plus nanoseconds into a
 * single nanosecond count.
 */
#include "fileidentity.h"

#include <sys/stat.h>

namespace kiv::core {

FileIdentity fileIdentityOf(const struct stat &st)
{
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    // 2 s and 5 ns give 2000000005.
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return id;
}

FileIdentity fileIdentityOf(const std::string &path)
{
    struct stat st {};
    // A failed stat and anything that is not a regular file give the default identity, whose
    // known() is false.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return fileIdentityOf(st);
}

} // namespace kiv::core
