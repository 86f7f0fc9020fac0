#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// The character set of a text source. Everything is turned into Windows-1252 before it is split.
enum class Charset { Automatic, Windows1252, Utf8, Utf16LE, Utf16BE };

// The names the settings file stores ("Auto", "Windows-1252", "UTF-8", "UTF-16LE", "UTF-16BE").
const char *charsetName(Charset charset);
// Automatic for an unknown name.
Charset charsetFromName(std::string_view name);

// What the first bytes of a file say: a byte-order mark for UTF-8 or UTF-16, else UTF-8 when the
// bytes hold non-ASCII characters that are all valid UTF-8, else Windows-1252 (which also covers
// plain ASCII, so such files are read exactly as before).
Charset detectCharset(std::string_view head);

// Turns a byte stream of one character set into Windows-1252 piece by piece; characters without
// a Windows-1252 form, and bytes that are not valid in the set, become "?" and are counted.
// A byte-order mark at the very start is dropped.
class Cp1252Transcoder {
public:
    explicit Cp1252Transcoder(Charset charset);
    void feed(std::string_view bytes, std::string &out);
    // Ends the stream: an incomplete last character counts as one that cannot be shown.
    void finish(std::string &out);
    std::uint64_t replaced() const { return m_replaced; }

private:
    void put(char32_t cp, std::string &out);
    void feedUtf8(std::string_view bytes, std::string &out);
    void feedUtf16(std::string_view bytes, std::string &out);

    Charset m_charset;
    std::string m_pending; // bytes of an incomplete character from the previous piece
    char16_t m_highSurrogate = 0;
    bool m_atStart = true;
    std::uint64_t m_replaced = 0;
};

} // namespace kiv::core
