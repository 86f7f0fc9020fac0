/*
 * Converts between the separator notation of the wizard's boxes and bytes, and proposes a field
 * separator from a sample. separatorText writes the "$" form that fieldSeparatorBytes reads back
 * as one byte; decodeSeparator also reads "^" and "$" anywhere in the text. guessFormat keeps the
 * bytes common to all non-empty pieces and picks the highest.
 */
#include "separator.h"

#include <bitset>

namespace kiv::core {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isAsciiLetter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

} // namespace

std::string decodeSeparator(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '$') {
            // A "$" with fewer than two characters after it adds nothing: "$4" gives an empty
            // result, while "$4G" gives 0x40.
            if (i + 2 < text.size()) {
                // Characters that are no hex digit count as 0, as they always did.
                const int hi = hexValue(text[i + 1]);
                const int lo = hexValue(text[i + 2]);
                out += static_cast<char>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
            }
            i += 3;
        } else if (c == '^') {
            if (i + 1 < text.size()) {
                unsigned char letter = static_cast<unsigned char>(text[i + 1]);
                if (letter >= 'a' && letter <= 'z')
                    letter = static_cast<unsigned char>(letter - 32);
                // "^L" and "^l" both give 76 - 64 = 12; a non-letter wraps, "^1" giving 241. A
                // trailing "^" adds nothing.
                out += static_cast<char>(static_cast<unsigned char>(letter - 64));
            }
            i += 2;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string fieldSeparatorBytes(std::string_view text)
{
    // "$0G" fails the digit check and stays three literal bytes.
    if (text.size() == 3 && text[0] == '$' && hexValue(text[1]) >= 0 && hexValue(text[2]) >= 0)
        return std::string(1, static_cast<char>(hexValue(text[1]) * 16 + hexValue(text[2])));
    return std::string(text);
}

std::string separatorText(unsigned char byte)
{
    if (byte >= 32 && byte <= 127)
        return std::string(1, static_cast<char>(byte));
    static const char digits[] = "0123456789ABCDEF";
    return std::string{'$', digits[byte / 16], digits[byte % 16]};
}

FormatProposal guessFormat(const std::vector<std::string> &samplePieces, bool everyLineHasTab, bool quoteIsCandidate)
{
    // Decided before any piece is looked at, since the pieces show the tab as ".".
    if (everyLineHasTab)
        return {false, "$09"};
    std::bitset<256> candidates;
    // Byte 0 is never a candidate, the loop starting at 1.
    for (int b = 1; b < 256; ++b)
        if (!isAsciiLetter(b))
            candidates.set(static_cast<std::size_t>(b));
    if (!quoteIsCandidate)
        candidates.reset('"');
    for (const std::string &piece : samplePieces) {
        // Empty pieces would clear every candidate, so they are skipped; if all are empty nothing
        // narrows the set and "$FF" comes out.
        if (piece.empty())
            continue;
        std::bitset<256> present;
        for (char c : piece)
            present.set(static_cast<unsigned char>(c));
        candidates &= present;
    }
    // Pieces that all hold both ";" (59) and "," (44) give ";".
    for (int b = 255; b >= 1; --b)
        if (candidates[static_cast<std::size_t>(b)])
            return {false, separatorText(static_cast<unsigned char>(b))};
    return {true, {}};
}

} // namespace kiv::core
