/*
 * Orders two texts by their bytes after upperSearch, taken as unsigned values, so a search list
 * sorts without regard to letter case.
 */
#include "searchcase.h"

namespace kiv::core {

int compareTextSearch(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(upperSearch(a[i]));
        const auto y = static_cast<unsigned char>(upperSearch(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // A prefix sorts first, so "Haus" comes before "hausbau" after four equal bytes.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace kiv::core
