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
    std::string base(folder);
    for (char c : name)
        if (keepInFileName(c))
            base += c;
    auto free = [&](const std::string &path) {
        std::error_code ec;
        return !std::filesystem::exists(path, ec) && !(taken && taken(path));
    };
    std::string path = base + std::string(extension);
    for (int n = 1; !free(path); ++n)
        path = base + std::to_string(n) + std::string(extension);
    return path;
}

} // namespace kiv::core
