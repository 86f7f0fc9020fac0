/*
 * Detects the character set of imported text and converts UTF-8 and UTF-16 input to Windows-1252.
 * Cp1252Transcoder takes its input in pieces through feed. Between pieces it holds an incomplete
 * character or a possible byte order mark in m_pending, and an unmatched high surrogate in
 * m_highSurrogate. finish must be called after the last piece to flush what is held. Code points
 * become bytes through a reverse table built from the codec. Any code point Windows-1252 cannot
 * hold becomes "?" and is counted in m_replaced.
 */
#include "charset.h"

#include "core/engine/codec.h"

#include <array>

namespace kiv::core {
namespace {

// Unicode to Windows-1252 for 0x80..0x9F and the typographic characters above 0xFF, built from
// the codec so that the two never disagree.
struct ReverseTable {
    // Slot i holds the code point the codec gives for byte 0x80 + i, or 0 when the codec gives
    // none.
    std::array<char32_t, 32> high{};
    ReverseTable()
    {
        for (int b = 0x80; b < 0xA0; ++b) {
            const std::u16string u = cp1252ToUtf16(std::string(1, static_cast<char>(b)));
            high[static_cast<std::size_t>(b - 0x80)] = u.empty() ? 0 : u[0];
        }
    }
    int byteOf(char32_t cp) const
    {
        // Below 0x80 and from 0xA0 to 0xFF the code point equals the byte. Since 0 returns early
        // here, an empty slot can never match in the search below.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            return static_cast<int>(cp);
        for (std::size_t i = 0; i < high.size(); ++i)
            if (high[i] == cp)
                return static_cast<int>(0x80 + i);
        return -1;
    }
};

const ReverseTable &reverseTable()
{
    // Built once, on first use, and shared by every transcoder.
    static const ReverseTable table;
    return table;
}

// Length of the UTF-8 sequence a lead byte starts, 0 for a byte that cannot lead.
int sequenceLength(unsigned char b)
{
    // Continuation bytes 0x80..0xBF give 0. So do 0xC0, 0xC1 and 0xF5 up, which could only start
    // overlong or out-of-range sequences.
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

} // namespace

const char *charsetName(Charset charset)
{
    switch (charset) {
    case Charset::Automatic: return "Auto";
    case Charset::Windows1252: return "Windows-1252";
    case Charset::Utf8: return "UTF-8";
    case Charset::Utf16LE: return "UTF-16LE";
    case Charset::Utf16BE: return "UTF-16BE";
    }
    return "Auto";
}

Charset charsetFromName(std::string_view name)
{
    for (Charset c : {Charset::Windows1252, Charset::Utf8, Charset::Utf16LE, Charset::Utf16BE})
        if (name == charsetName(c))
            return c;
    return Charset::Automatic;
}

Charset detectCharset(std::string_view head)
{
    // A UTF-8 or UTF-16 byte order mark decides at once.
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        return Charset::Utf8;
    if (head.substr(0, 2) == "\xFF\xFE")
        return Charset::Utf16LE;
    if (head.substr(0, 2) == "\xFE\xFF")
        return Charset::Utf16BE;
    bool nonAscii = false;
    for (char c : head)
        if (static_cast<unsigned char>(c) >= 0x80) {
            nonAscii = true;
            break;
        }
    // Text that is pure ASCII reads the same in both charsets and is taken as Windows-1252.
    if (!nonAscii)
        return Charset::Windows1252;
    // The head may end in the middle of a character: judge only what is complete.
    std::size_t end = head.size();
    // Looks back at most three bytes for a lead byte. When the sequence that lead starts is longer
    // than the bytes left after it, the check ends before the lead; a 3-byte lead as the last but
    // one byte is cut off this way.
    for (std::size_t back = 1; back <= 3 && back <= head.size(); ++back) {
        const unsigned char b = static_cast<unsigned char>(head[head.size() - back]);
        if (b >= 0xC0) {
            if (sequenceLength(b) > static_cast<int>(back))
                end = head.size() - back;
            break;
        }
        if (b < 0x80)
            break;
    }
    return isValidUtf8(head.substr(0, end)) ? Charset::Utf8 : Charset::Windows1252;
}

Cp1252Transcoder::Cp1252Transcoder(Charset charset) : m_charset(charset) {}

void Cp1252Transcoder::put(char32_t cp, std::string &out)
{
    const int b = reverseTable().byteOf(cp);
    if (b < 0) {
        ++m_replaced;
        out += '?';
    } else {
        out += static_cast<char>(b);
    }
}

void Cp1252Transcoder::feed(std::string_view bytes, std::string &out)
{
    switch (m_charset) {
    case Charset::Automatic:
    // Automatic is handled like Windows-1252 here: the bytes are appended unchanged.
    case Charset::Windows1252: out.append(bytes); return;
    case Charset::Utf8: feedUtf8(bytes, out); return;
    case Charset::Utf16LE:
    case Charset::Utf16BE: feedUtf16(bytes, out); return;
    }
}

void Cp1252Transcoder::feedUtf8(std::string_view bytes, std::string &out)
{
    std::string joined;
    if (!m_pending.empty()) {
        joined = m_pending + std::string(bytes);
        bytes = joined;
        m_pending.clear();
    }
    if (m_atStart) {
        // At the start, a piece of one or two bytes that matches the beginning of the mark is held
        // back, because the next piece may complete the mark.
        if (bytes.size() < 3 && std::string_view("\xEF\xBB\xBF").substr(0, bytes.size()) == bytes) {
            m_pending.assign(bytes); // too short yet to tell a mark from text
            return;
        }
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        m_atStart = false;
    }
    out.reserve(out.size() + bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            // ASCII runs are the common case and go over unchanged.
            std::size_t j = i + 1;
            while (j < n && static_cast<unsigned char>(bytes[j]) < 0x80)
                ++j;
            out.append(bytes.substr(i, j - i));
            i = j;
            continue;
        }
        const int len = sequenceLength(b);
        if (len == 0) {
            put(0xFFFD, out);
            ++i;
            continue;
        }
        // When every byte after the lead is a continuation byte, the character may only be cut by
        // the piece's end, so it waits in m_pending. Otherwise it is broken and is decoded below
        // as a replacement.
        if (i + static_cast<std::size_t>(len) > n) {
            // Either an incomplete character at the end of this piece, or a broken one.
            bool prefixOk = true;
            for (std::size_t k = i + 1; k < n; ++k)
                if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80)
                    prefixOk = false;
            if (prefixOk) {
                m_pending.assign(bytes.substr(i));
                return;
            }
        }
        // The lead byte keeps its low 7 - len bits: 5 for a 2-byte, 4 for a 3-byte and 3 for a
        // 4-byte sequence.
        char32_t cp = b & (0xFF >> (len + 1));
        int k = 1;
        for (; k < len && i + static_cast<std::size_t>(k) < n; ++k) {
            const unsigned char c = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (c & 0x3F);
        }
        // No 2-byte check is needed, because 0xC0 and 0xC1 never lead. Surrogate values are
        // refused on the next line as well.
        const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        if (k < len || overlong || (cp >= 0xD800 && cp <= 0xDFFF)) {
            put(0xFFFD, out);
            // Only the bytes read are skipped, so a byte that broke the sequence is decoded on its
            // own next time round.
            i += static_cast<std::size_t>(k);
            continue;
        }
        put(cp, out);
        i += static_cast<std::size_t>(len);
    }
}

void Cp1252Transcoder::feedUtf16(std::string_view bytes, std::string &out)
{
    std::string joined;
    if (!m_pending.empty()) {
        joined = m_pending + std::string(bytes);
        bytes = joined;
        m_pending.clear();
    }
    const bool little = m_charset == Charset::Utf16LE;
    std::size_t i = 0;
    out.reserve(out.size() + bytes.size() / 2);
    for (; i + 1 < bytes.size(); i += 2) {
        const unsigned char b0 = static_cast<unsigned char>(bytes[i]);
        const unsigned char b1 = static_cast<unsigned char>(bytes[i + 1]);
        const char16_t unit = little ? static_cast<char16_t>(b0 | (b1 << 8)) : static_cast<char16_t>((b0 << 8) | b1);
        // Only the first unit is checked for the mark, and 0xFEFF there is dropped.
        if (m_atStart) {
            m_atStart = false;
            if (unit == 0xFEFF)
                continue;
        }
        if (m_highSurrogate) {
            const char16_t high = m_highSurrogate;
            m_highSurrogate = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                put(0x10000 + ((char32_t(high) - 0xD800) << 10) + (unit - 0xDC00), out);
                continue;
            }
            // A high surrogate not followed by a low one becomes one replacement, and the current
            // unit is then read on its own.
            put(0xFFFD, out);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_highSurrogate = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            put(0xFFFD, out);
        else
            put(unit, out);
    }
    // An odd last byte waits for the next piece to complete its unit.
    if (i < bytes.size())
        m_pending.assign(bytes.substr(i));
}

void Cp1252Transcoder::finish(std::string &out)
{
    // The one or two bytes held back turned out not to be a mark and are decoded as text.
    if (m_charset == Charset::Utf8 && m_atStart && !m_pending.empty()) {
        // A file of one or two bytes that looked like the start of a mark.
        std::string rest;
        rest.swap(m_pending);
        m_atStart = false;
        feedUtf8(rest, out);
    }
    // Whatever is still held, whether an incomplete character, an odd byte or a lone high
    // surrogate, becomes a single replacement.
    if (!m_pending.empty() || m_highSurrogate) {
        put(0xFFFD, out);
        m_pending.clear();
        m_highSurrogate = 0;
    }
}

} // namespace kiv::core
