#include "sampleguess.h"

#include <bitset>

namespace kiv::core {
namespace {

constexpr int kNoSeparator = -1;

bool isAsciiLetter(int b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

// How the sample reads with quotes honoured and one candidate separator, lines joined while a
// quoted field is open, as the record source joins them.
struct QuotedReading {
    int finishedRecords = 0;
    int multiLineRecords = 0;
    bool separatorInEveryRecord = true; // outside the quotes
    int wellQuotedFields = 0;           // closed right before the separator or the record's end
    bool badlyQuoted = false;           // a closing quote followed by other text

    bool holds() const { return finishedRecords > 0 && separatorInEveryRecord; }
    bool quotesWell() const { return wellQuotedFields > 0 && !badlyQuoted; }
};

QuotedReading readQuoted(const std::vector<std::string> &lines, int separator)
{
    QuotedReading r;
    bool inQuotes = false;
    bool fieldStart = true;
    bool justClosed = false;
    bool separatorSeen = false;
    int linesInRecord = 0;
    for (const std::string &line : lines) {
        if (!inQuotes) {
            fieldStart = true;
            justClosed = false;
            separatorSeen = false;
            linesInRecord = 0;
        }
        ++linesInRecord;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const int b = static_cast<unsigned char>(line[i]);
            if (inQuotes) {
                if (b != '"')
                    continue;
                if (i + 1 < line.size() && line[i + 1] == '"') {
                    ++i; // "" is one quote inside the field
                    continue;
                }
                inQuotes = false;
                justClosed = true;
                continue;
            }
            if (justClosed) {
                justClosed = false;
                if (b == separator)
                    ++r.wellQuotedFields;
                else
                    r.badlyQuoted = true;
            }
            if (b == separator) {
                separatorSeen = true;
                fieldStart = true;
            } else if (fieldStart && b == '"') {
                inQuotes = true;
                fieldStart = false;
            } else {
                fieldStart = false;
            }
        }
        if (inQuotes)
            continue; // the line break belongs to the field
        if (justClosed)
            ++r.wellQuotedFields;
        ++r.finishedRecords;
        if (linesInRecord > 1)
            ++r.multiLineRecords;
        if (!separatorSeen)
            r.separatorInEveryRecord = false;
    }
    // A record still open at the end was cut by the sample's bound and says nothing.
    return r;
}

} // namespace

FormatProposal guessSampleFormat(const std::vector<std::string> &lines, const std::vector<std::string> &pieces,
                                 bool everyLineHasTab)
{
    std::bitset<256> present;
    for (const std::string &line : lines)
        for (char c : line)
            present.set(static_cast<unsigned char>(c));
    if (!present['"'])
        return guessFormat(pieces, everyLineHasTab);

    // The record-wise answer: a tab wins outright, as it does for unquoted files, otherwise the
    // highest byte.
    bool quotesFields = false;
    int best = kNoSeparator;
    QuotedReading bestReading;
    for (int b = 1; b < 256; ++b) {
        if (!present[static_cast<std::size_t>(b)] || isAsciiLetter(b) || b == '"')
            continue;
        const QuotedReading r = readQuoted(lines, b);
        quotesFields = quotesFields || r.wellQuotedFields > 0;
        if (r.holds() && r.quotesWell() && best != '\t') {
            best = b;
            bestReading = r;
        }
    }
    const QuotedReading oneColumn = readQuoted(lines, kNoSeparator);
    quotesFields = quotesFields || oneColumn.wellQuotedFields > 0;

    const FormatProposal plain = guessFormat(pieces, everyLineHasTab, !quotesFields);
    if (!quotesFields)
        return plain;
    if (!plain.fixedWidths) {
        const std::string bytes = fieldSeparatorBytes(plain.separator);
        const QuotedReading r = readQuoted(lines, static_cast<unsigned char>(bytes[0]));
        if (r.holds() && !r.badlyQuoted)
            return {false, plain.separator, r.wellQuotedFields > 0};
        // Quotes that open and close on one line leave the line-wise answer as it was.
        if (r.holds() && (best == kNoSeparator || bestReading.multiLineRecords == 0))
            return plain;
    }
    if (best != kNoSeparator)
        return {false, separatorText(static_cast<unsigned char>(best)), true};
    if (oneColumn.quotesWell())
        return {false, {}, true};
    return plain;
}

} // namespace kiv::core
