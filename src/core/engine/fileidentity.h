#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace kiv::core {

// Tells one version of a file from another without reading it: a file written anew or replaced
// changes at least its change time, which no program can set back.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool known() const { return inode != 0; }
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity fileIdentityOf(const struct stat &st);
// Unknown when the file cannot be looked at.
FileIdentity fileIdentityOf(const std::string &path);

} // namespace kiv::core
