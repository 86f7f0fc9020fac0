/*
 * Turns Windows-1252 text into file-name pieces and into HTML-escaped text. safeNamePart keeps
 * ASCII letters in lower case and keeps digits, and spells the accented letters that spelled lists
 * in plain ASCII. Every other byte becomes a single dash between kept characters. escapeHtml
 * replaces the four HTML-special characters and the control bytes other than CR and LF.
 */
#include "sitenames.h"

namespace kiv::core {

namespace {

// The spelling of the Windows-1252 letters above 127 that have a plain ASCII form.
std::string_view spelled(unsigned char c)
{
    // Bytes not listed, including punctuation and symbols above 127, give an empty view, which
    // safeNamePart turns into a dash.
    switch (c) {
    case 0xC4: case 0xE4: return "ae";
    case 0xD6: case 0xF6: return "oe";
    case 0xDC: case 0xFC: return "ue";
    case 0xDF: return "ss";
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE5:
        return "a";
    case 0xC7: case 0xE7: return "c";
    case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xE8: case 0xE9: case 0xEA: case 0xEB: return "e";
    case 0xCC: case 0xCD: case 0xCE: case 0xCF: case 0xEC: case 0xED: case 0xEE: case 0xEF: return "i";
    case 0xD1: case 0xF1: return "n";
    case 0xD2: case 0xD3: case 0xD4: case 0xD5: case 0xD8: case 0xF2: case 0xF3: case 0xF4: case 0xF5: case 0xF8:
        return "o";
    case 0xD9: case 0xDA: case 0xDB: case 0xF9: case 0xFA: case 0xFB: return "u";
    case 0xDD: case 0xFD: case 0xFF: return "y";
    default: return {};
    }
}

} // namespace

std::string safeNamePart(std::string_view text, std::size_t maxLength, std::string_view fallback)
{
    std::string out;
    // A dash is added only after a kept character and never twice in a row, so "  a--b" gives
    // "a-b".
    auto dash = [&] {
        if (!out.empty() && out.back() != '-')
            out += '-';
    };
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
        else if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if (std::string_view s = spelled(c); !s.empty())
            out += s;
        else
            dash();
        // The loop stops once the limit is reached. A spelled pair such as "ae" can overshoot it
        // by one, which the resize below cuts back.
        if (out.size() >= maxLength)
            break;
    }
    if (out.size() > maxLength)
        out.resize(maxLength);
    // A name never ends in a dash, even when the cut falls just after one: "ab-cd" with limit 3
    // stops at "ab-" and becomes "ab".
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    while (!out.empty() && out.front() == '-')
        out.erase(out.begin());
    // An empty result, for example from a title of only punctuation, gives the fallback.
    return out.empty() ? std::string(fallback) : out;
}

std::string escapeHtml(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Bytes from 0x80 up pass unchanged, so the output keeps the Windows-1252 encoding of the
        // input.
        default:
            // Control characters have no place in an HTML document; a tab stays a blank.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r')
                out += ' ';
            else
                out += c;
        }
    }
    return out;
}

} // namespace kiv::core
