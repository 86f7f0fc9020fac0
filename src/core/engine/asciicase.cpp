#include "asciicase.h"

namespace kiv::core {

// Compares after folding "a" to "z", byte by byte as unsigned values, so bytes above 127 sort
// after ASCII. Where one string is a prefix of the other, the shorter sorts first.
int compareTextAscii(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(upperAscii(a[i]));
        const auto cb = static_cast<unsigned char>(upperAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace kiv::core
