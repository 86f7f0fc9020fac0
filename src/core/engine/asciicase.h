#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// Case folding touches only "a" to "z": umlauts and every other byte compare as they are.
constexpr char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline std::string upperAscii(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = upperAscii(c);
    return out;
}

// Compares bytes as unsigned values after folding "a" to "z"; <0, 0, >0 like strcmp.
int compareTextAscii(std::string_view a, std::string_view b);

} // namespace kiv::core
