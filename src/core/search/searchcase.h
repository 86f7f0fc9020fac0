#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// Upper-casing for the search: "a" to "z" and every Windows-1252 letter that has a capital
// (ä/Ä, é/É, š/Š, œ/Œ, ž/Ž, ÿ/Ÿ ...), so "österreich" finds "Österreich". "ß" and "µ" have no
// capital in the code page and stay as they are, as does every other byte.
constexpr char upperSearch(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 0x20);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) // à .. þ without ÷
        return static_cast<char>(u - 0x20);
    switch (u) {
    case 0x9A: // š
    case 0x9C: // œ
    case 0x9E: // ž
        return static_cast<char>(u - 0x10);
    case 0xFF: // ÿ
        return static_cast<char>(0x9F);
    default:
        return c;
    }
}

// The other case of a letter, or the byte itself for everything without a case pair.
constexpr char otherCase(char c)
{
    const char upper = upperSearch(c);
    if (upper != c)
        return upper;
    for (int b = 0; b < 256; ++b) // only the few capitals ever reach this loop's match
        if (b != static_cast<unsigned char>(c) && upperSearch(static_cast<char>(b)) == c)
            return static_cast<char>(b);
    return c;
}

inline std::string upperSearch(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = upperSearch(c);
    return out;
}

// Compares bytes as unsigned values after upperSearch; <0, 0, >0 like strcmp.
int compareTextSearch(std::string_view a, std::string_view b);

} // namespace kiv::core
