/*
 * Splits a typed upload address into its parts. splitFtpAddress takes off an optional scheme, cuts
 * the rest at its first "/" into authority and path, splits the authority into user information,
 * host and port, and splits the path into directory and file name. User and password are
 * percent-decoded; host and path are kept as typed. fileNameOf supplies the file name when the
 * path names none, and display rebuilds a short form of the address.
 */
#include "ftpaddress.h"

#include <charconv>

namespace kiv::core {
namespace {

// Returns -1 for any character that is not a hexadecimal digit.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// User names and passwords in an address may be %-encoded.
std::string percentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the "%": "p%40ss" becomes "p@ss", while "a%2" or "%zz" are
        // copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

std::string fileNameOf(std::string_view path)
{
    // Both kinds of slash end a folder; with neither, the whole string is the name.
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FtpAddress::display() const
{
    std::string text = host;
    if (port != 21)
        text += ":" + std::to_string(port);
    return text + directory + remoteFile;
}

FtpAddress splitFtpAddress(std::string_view address, std::string_view bookFileName)
{
    FtpAddress a;
    std::string_view rest = address;
    // The scheme is lower-cased one ASCII letter at a time.
    if (const std::size_t sep = rest.find("://"); sep != std::string_view::npos) {
        std::string scheme(rest.substr(0, sep));
        for (char &c : scheme)
            c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        a.scheme = scheme;
        rest.remove_prefix(sep + 3);
    }
    // The path keeps its leading "/"; without a "/" the whole rest is the authority.
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);

    // The last "@" ends the user part, since a password may hold an "@" of its own.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userInfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        // The first ":" in the user part separates user from password, so a password may contain
        // ":".
        const std::size_t colon = userInfo.find(':');
        a.hasUser = true;
        a.user = percentDecoded(userInfo.substr(0, colon));
        if (colon != std::string_view::npos) {
            a.hasPassword = true;
            a.password = percentDecoded(userInfo.substr(colon + 1));
        }
    }
    // "host:2121" gives port 2121; "host:abc" or "host:70000" leave it at 21.
    const std::size_t colon = authority.find(':');
    a.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view portText = authority.substr(colon + 1);
        int port = 0;
        const auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec == std::errc() && ptr == portText.data() + portText.size() && port > 0 && port < 65536)
            a.port = port;
    }

    // The path always starts with "/" here, so rfind finds one: "/books/" gives directory
    // "/books/" and no file, so the book's file name is used; "/books/a.kiv" gives "/books/" and
    // "a.kiv".
    if (path.empty())
        path = "/";
    const std::size_t last = path.rfind('/');
    a.directory = std::string(path.substr(0, last + 1));
    a.remoteFile = std::string(path.substr(last + 1));
    if (a.remoteFile.empty())
        a.remoteFile = fileNameOf(bookFileName);
    return a;
}

} // namespace kiv::core
