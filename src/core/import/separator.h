#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

// The separator notation of the record box: "$" and two hex digits is that byte, "^" and a
// letter the control byte (^L = 12); everything else stands for itself.
std::string decodeSeparator(std::string_view text);

// The bytes a field separator text splits at. Exactly "$" and two hex digits (the form the
// proposal writes for bytes outside 32..127) is that byte; any other text, "$" and "^" included,
// is taken literally.
std::string fieldSeparatorBytes(std::string_view text);

// How the fields of a sample seem to be separated.
struct FormatProposal {
    bool fixedWidths = false;
    std::string separator; // in the notation of the separator box; empty for fixed widths
    bool quotes = false;   // the fields are written in double quotes and may span lines
};

// A proposed separator byte in the notation of the separator box: the character itself from 32
// to 127, otherwise "$" and two upper-case hex digits.
std::string separatorText(unsigned char byte);

// The non-letter byte that every non-empty sample piece holds, the highest one winning; fixed
// widths when there is none. When every non-empty raw line of the sample held a tab, that is the
// answer: the sample shows control bytes as "." and would hide it. Without `quoteIsCandidate` the
// double quote is never the answer.
FormatProposal guessFormat(const std::vector<std::string> &samplePieces, bool everyLineHasTab = false,
                           bool quoteIsCandidate = true);

} // namespace kiv::core
