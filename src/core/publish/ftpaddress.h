#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// An upload address split in the manner of RFC 1738:
// [scheme "://"] [user [":" password] "@"] host [":" port] [path].
struct FtpAddress {
    std::string scheme; // lower-case, as typed; empty when the address had none
    bool hasUser = false;
    bool hasPassword = false;
    std::string user;
    std::string password;
    std::string host;
    int port = 21;           // 21 when missing or not a port number
    std::string directory;   // the path up to and with its last "/"; "/" at least
    std::string remoteFile;  // after the last "/"; the book's file name when the path names none
    // host, ":" port when it is not 21, directory and file: what the address field shows.
    std::string display() const;
};

// `bookFileName` is the author's book file (any path; only its name is used).
FtpAddress splitFtpAddress(std::string_view address, std::string_view bookFileName);

// The file name part of a path.
std::string fileNameOf(std::string_view path);

} // namespace kiv::core
