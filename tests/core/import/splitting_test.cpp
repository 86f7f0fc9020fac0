/*
 * Tests the byte-level helpers of the text import. decodeSeparator and fieldSeparatorBytes turn a
 * written notation into separator bytes. guessFormat proposes a separator or fixed widths from
 * sample pieces. splitSeparated, splitFixed and splitQuoted cut one record into fields; in every
 * case shown they yield five fields, padding with empty ones, dropping the rest and replacing what
 * the output held. endsInsideQuotes reports whether a record stops inside an open quote.
 */
#include "core/import/fieldsplitter.h"
#include "core/import/separator.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace kiv::core;
using Fields = std::vector<std::string>;

struct DecodeCase {
    const char *name;
    std::string text;
    std::string bytes;
};

// Test names in ctest's list show the case, not its bytes.
void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class DecodeSeparator : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSeparator, decodesTheNotation) { EXPECT_EQ(decodeSeparator(GetParam().text), GetParam().bytes); }

// $ with two hex digits and ^ with a letter in either case give a control byte, so $0c and ^L give
// the same form feed. A non-hex digit counts as 0, so $G1 gives byte 1. A $ or ^ without enough
// characters after it is dropped, and other text stays literal.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeSeparator,
    testing::Values(DecodeCase{"plain", ";", ";"}, DecodeCase{"hexTab", "$09", "\t"},
                    DecodeCase{"hexLowerCase", "$0c", "\f"}, DecodeCase{"caretLetter", "^L", "\f"},
                    DecodeCase{"caretLowerLetter", "^l", "\f"}, DecodeCase{"word", "#REC", "#REC"},
                    DecodeCase{"nonHexCountsAsZero", "$G1", std::string("\x01", 1)},
                    DecodeCase{"dollarTooShort", "a$1", "a"}, DecodeCase{"caretAtEnd", "x^", "x"},
                    DecodeCase{"highByte", "$FC", "\xFC"}, DecodeCase{"empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// This form converts only a whole text of $ followed by exactly two hex digits; carets and short,
// long or non-hex forms stay as typed.
TEST(FieldSeparator, onlyDollarAndTwoHexDigitsIsAByte)
{
    EXPECT_EQ(fieldSeparatorBytes("$09"), "\t");
    EXPECT_EQ(fieldSeparatorBytes("$FC"), "\xFC");
    EXPECT_EQ(fieldSeparatorBytes("$"), "$");
    EXPECT_EQ(fieldSeparatorBytes("^"), "^");
    EXPECT_EQ(fieldSeparatorBytes("^L"), "^L");
    EXPECT_EQ(fieldSeparatorBytes("$0G"), "$0G");
    EXPECT_EQ(fieldSeparatorBytes("$092"), "$092");
    EXPECT_EQ(fieldSeparatorBytes("::"), "::");
}

// pieces are the sample lines, allTabs says whether each holds a tab, and fixed with separator is
// the expected proposal.
struct GuessCase {
    const char *name;
    std::vector<std::string> pieces;
    bool allTabs;
    bool fixed;
    std::string separator;
};

void PrintTo(const GuessCase &c, std::ostream *os) { *os << c.name; }

class GuessFormat : public testing::TestWithParam<GuessCase> {};

TEST_P(GuessFormat, proposesTheHighestCommonNonLetter)
{
    const FormatProposal p = guessFormat(GetParam().pieces, GetParam().allTabs);
    EXPECT_EQ(p.fixedWidths, GetParam().fixed);
    EXPECT_EQ(p.separator, GetParam().separator);
}

// | and , appear in every piece, and | is the higher byte, 124 against 44, so it wins; a byte
// above 127 is written as $ and hex. With no pieces, no candidate is ruled out and $FF remains.
// With no common byte the proposal is fixed widths, and allTabs overrides the common . and ;.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuessFormat,
    testing::Values(GuessCase{"semicolonOnly", {"Name;12", "Ort;7"}, false, false, ";"},
                    GuessCase{"pipeBeatsComma", {"a|b,c", "d|e,f"}, false, false, "|"},
                    GuessCase{"umlautWrittenInHex", {"M\xFCller;Hans", "Gr\xFCn;Eva"}, false, false, "$FC"},
                    GuessCase{"emptySampleKeepsEveryCandidate", {}, false, false, "$FF"},
                    GuessCase{"emptyPiecesDoNotCount", {"a;b", ""}, false, false, ";"},
                    GuessCase{"nothingCommonGivesFixedWidths", {"abc", "def"}, false, true, ""},
                    GuessCase{"tabsEverywhereWin", {"a.b;c", "d.e;f"}, true, false, "$09"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SplitCase {
    const char *name;
    std::string record;
    std::string separator; // used when widths are empty
    std::vector<int> widths;
    Fields fields;
};

void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

class SplitRecord : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitRecord, givesFiveFields)
{
    const SplitCase &c = GetParam();
    // out starts with an entry, so the test shows that a split replaces its contents.
    Fields out{"stale"};
    if (c.widths.empty()) {
        splitSeparated(c.record, c.separator, out);
    } else {
        // Zero-filled first, then the case's five widths are copied in.
        FieldWidths w{};
        std::copy(c.widths.begin(), c.widths.end(), w.begin());
        splitFixed(c.record, w, out);
    }
    EXPECT_EQ(out, c.fields);
}

// Fixed widths move a running start. ABCDEFG with 3, -2, 4 gives ABC, then an empty field that
// moves the start back to 1, then BCDE. With -5 first, the start is -5, -3, -1 and 0 before each
// field, and while it is below 0 a field reads from the first byte: AB, AB, A, A.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitRecord,
    testing::Values(
        SplitCase{"negativeWidthMovesBack", "ABCDEFG", "", {3, -2, 4, 20, 20}, {"ABC", "", "BCDE", "FG", ""}},
        SplitCase{"widthsPastTheEnd", "ABCDEFG", "", {3, 2, 20, 20, 20}, {"ABC", "DE", "FG", "", ""}},
        SplitCase{"zeroWidthKeepsStart", "ABCDEFG", "", {0, 2, 0, 2, 9}, {"", "AB", "", "CD", "EFG"}},
        SplitCase{"startBeforeFirstByte", "ABCDEFG", "", {-5, 2, 2, 1, 1}, {"", "AB", "AB", "A", "A"}},
        SplitCase{"bytesAfterFifthDropped", "ABCDEFG", "", {1, 1, 1, 1, 1}, {"A", "B", "C", "D", "E"}},
        SplitCase{"twoSeparatorsGiveEmptyField", "a;;b", ";", {}, {"a", "", "b", "", ""}},
        SplitCase{"restAfterFifthDropped", "1;2;3;4;5;6;7", ";", {}, {"1", "2", "3", "4", "5"}},
        SplitCase{"quotesAreOrdinaryBytes", "\"x;y\";z", ";", {}, {"\"x", "y\"", "z", "", ""}},
        SplitCase{"longSeparator", "a::b", "::", {}, {"a", "b", "", "", ""}},
        SplitCase{"emptySeparatorKeepsRecord", "a;b", "", {}, {"a;b", "", "", "", ""}},
        SplitCase{"trailingSeparator", "a;", ";", {}, {"a", "", "", "", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

// open is what endsInsideQuotes must report for the record: true when a quote is still unclosed at
// its end.
struct QuotedCase {
    const char *name;
    std::string record;
    Fields fields;
    bool open;
};

void PrintTo(const QuotedCase &c, std::ostream *os) { *os << c.name; }

class SplitQuoted : public testing::TestWithParam<QuotedCase> {};

TEST_P(SplitQuoted, honoursSpreadsheetQuotes)
{
    Fields out;
    splitQuoted(GetParam().record, ",", out);
    EXPECT_EQ(out, GetParam().fields);
    EXPECT_EQ(endsInsideQuotes(GetParam().record, ","), GetParam().open);
}

// A doubled quote inside quotes is one quote, and a quote inside an unquoted field is ordinary.
// Text after a closing quote joins the field, so "a"b gives ab. An unclosed quote takes the rest
// of the record, separators included.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitQuoted,
    testing::Values(QuotedCase{"separatorInQuotes", "\"a,b\",c", {"a,b", "c", "", "", ""}, false},
                    QuotedCase{"doubledQuote", "\"sagte \"\"ja\"\"\",x", {"sagte \"ja\"", "x", "", "", ""}, false},
                    QuotedCase{"lineBreakInQuotes", "\"Zeile 1\r\nZeile 2\",y", {"Zeile 1\r\nZeile 2", "y", "", "", ""}, false},
                    QuotedCase{"quoteInsideUnquotedField", "5\" Diskette,x", {"5\" Diskette", "x", "", "", ""}, false},
                    QuotedCase{"unclosedQuoteTakesTheRest", "a,\"b,c", {"a", "b,c", "", "", ""}, true},
                    QuotedCase{"emptyQuoted", "\"\",\"\"", {"", "", "", "", ""}, false},
                    QuotedCase{"textAfterClosingQuoteStays", "\"a\"b,c", {"ab", "c", "", "", ""}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
