#include "uniquefilename.h"

#include <filesystem>

namespace kiv::core {
namespace {

bool keepInFileName(char c)
{
    return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::string makeUniqueFileName(std::string_view folder, std::string_view name, std::string_view extension,
                               const std::function<bool(const std::string &)> &taken)
{
    std::string kept;
    for (char c : name)
        if (keepInFileName(c))
            kept += c;
    auto free = [&](const std::string &path) {
        std::error_code ec;
        return !std::filesystem::exists(path, ec) && !(taken && taken(path));
    };
    // A long book name would give a file name that some folders cannot hold, or that leaves no
    // room beside it; the kept characters are all single bytes, so any cut is between characters.
    auto candidate = [&](const std::string &number) {
        const std::size_t room = kMaxFileNameBytes > number.size() + extension.size()
                                     ? kMaxFileNameBytes - number.size() - extension.size()
                                     : 0;
        return std::string(folder) + kept.substr(0, room) + number + std::string(extension);
    };
    std::string path = candidate({});
    for (int n = 1; !free(path); ++n)
        path = candidate(std::to_string(n));
    return path;
}

} // namespace kiv::core
