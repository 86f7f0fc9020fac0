/*
 * Converts text between Windows-1252 bytes and Unicode, as UTF-8 or UTF-16. Decoding goes byte by
 * byte through toUnicode, which remaps only 0x80..0x9F through kHigh, so it cannot fail. Encoding
 * turns each UTF-8 sequence or UTF-16 unit into a code point and passes it to appendByte, which
 * writes the replacement and clears the caller's flag when fromUnicode finds no byte. isValidUtf8
 * checks bytes without converting them, and fileSystemText uses it to choose between converting
 * and keeping the bytes as they are.
 */
#include "codec.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace kiv::core {
namespace {

// Windows-1252 0x80..0x9F; the five unassigned bytes keep their C1 code point.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Every other byte is its own code point, so 0xE9 gives U+00E9.
char32_t toUnicode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : b; }

// -1 when the code point has no Windows-1252 byte.
int fromUnicode(char32_t cp)
{
    // Code points 0x80..0x9F fall through to the table search, because in this code page those
    // bytes stand for other characters.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Reverse lookup through kHigh: a match at index i gives byte 0x80 + i. Anything not found,
    // such as a C1 code point missing from the table or a character above U+00FF, gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[static_cast<size_t>(i)] == cp)
            return 0x80 + i;
    return -1;
}

// Writes at most three bytes, which is enough because every value toUnicode returns is below
// U+10000; 0xE9 becomes C3 A9.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Only ever clears lossless, so a single unmappable character marks the whole conversion as lossy.
void appendByte(std::string &out, char32_t cp, char replacement, bool &lossless)
{
    const int b = fromUnicode(cp);
    if (b < 0) {
        lossless = false;
        out += replacement;
    } else {
        out += static_cast<char>(b);
    }
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // A starting estimate only: each byte needs one to three UTF-8 bytes, and the string grows
    // past this when needed.
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes)
        appendUtf8(out, toUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::u16string cp1252ToUtf16(std::string_view bytes)
{
    std::u16string out;
    // Exactly one UTF-16 unit per byte, since no mapped value needs a surrogate pair.
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char16_t>(toUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::string utf8ToCp1252(std::string_view utf8, char replacement, bool *lossless)
{
    std::string out;
    out.reserve(utf8.size());
    bool clean = true;
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out += static_cast<char>(b0);
            ++i;
            continue;
        }
        // len stays 0 for a stray continuation byte or a lead byte from 0xF8 up, which makes the
        // sequence invalid.
        int len = 0;
        char32_t cp = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        }
        // A sequence cut off by the end of the input is invalid as well.
        bool valid = len > 0 && i + static_cast<size_t>(len) <= n;
        for (int k = 1; valid && k < len; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms and surrogates are not characters.
        if (valid && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                      (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF))
            valid = false;
        // Only the first byte is consumed, so each remaining byte of a broken sequence is judged
        // again; a lone E2 82 at the end gives two replacements.
        if (!valid) {
            clean = false;
            out += replacement;
            ++i;
            continue;
        }
        appendByte(out, cp, replacement, clean);
        i += static_cast<size_t>(len);
    }
    if (lossless)
        *lossless = clean;
    return out;
}

std::string utf16ToCp1252(std::u16string_view utf16, char replacement, bool *lossless)
{
    std::string out;
    out.reserve(utf16.size());
    bool clean = true;
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one is one character above U+FFFF and yields a single
        // replacement. A lone surrogate goes on to appendByte and is replaced there.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            ++i; // a character beyond the basic plane never fits one byte
            clean = false;
            out += replacement;
            continue;
        }
        appendByte(out, cp, replacement, clean);
    }
    if (lossless)
        *lossless = clean;
    return out;
}

bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int follow = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // All follow bytes must lie inside s: for a two-byte form at i, index i + 1 must be below
        // the size.
        if (i + static_cast<std::size_t>(follow) >= s.size())
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto f = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((f & 0xC0u) != 0x80u)
                return false;
            cp = (cp << 6) | (f & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((follow == 2 && cp < 0x800) || (follow == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // Skips the lead byte and its follow bytes.
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

std::string fileSystemText(std::string_view bytes)
{
    // Valid UTF-8 is converted with the default replacement '?'; anything else is returned byte
    // for byte.
    return isValidUtf8(bytes) ? utf8ToCp1252(bytes) : std::string(bytes);
}

} // namespace kiv::core
