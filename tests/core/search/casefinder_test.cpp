#include "core/search/casefinder.h"

#include "core/search/searchcase.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using kiv::core::CaseFinder;

struct FindCase {
    const char *name;
    std::string text;
    std::string needle;
    std::size_t expected;
};

constexpr std::size_t npos = std::string_view::npos;

// Windows-1252: C4 Ä, E4 ä, DF ß, C9 É, E9 é, 8A Š, 9A š, 9F Ÿ, FF ÿ, BF ¿, D7 ×, F7 ÷, B5 µ.
const std::vector<FindCase> kFindCases = {
    {"lowerFindsCapitalised", "Hausbau", "haus", 0},
    {"upperFindsLower", "ein hausbau", "HAUS", 4},
    {"umlautsAreFolded", "\xC4pfel", "\xE4pfel", 0},
    {"lowerUmlautInTextFoundByCapital", "\xF6sterreich", "\xD6STERREICH", 0},
    {"accentedLettersFolded", "Caf\xC9 Cr\xE8me", "caf\xE9 cr\xC8me", 0},
    {"caronLettersFolded", "\x8Akoda", "\x9Akoda", 0},
    {"yDiaeresisFoldsBothWays", "L\x9F und l\xFF", "\xFF", 1},
    {"yDiaeresisIsNotInvertedQuestionMark", "\xBF\xDF", "\xFF", npos},
    {"yDiaeresisIsNotSharpS", "Stra\xDF" "e", "stra\xFF" "e", npos},
    {"timesIsNotDivide", "2\xF7" "3", "2\xD7" "3", npos},
    {"microHasNoCapital", "\xB5m", "\xB5M", 0},
    {"umlautFindsItself", "rote \xC4pfel", "\xC4PFEL", 5},
    {"sharpSIsNotSS", "Stra\xDF" "e", "strasse", npos},
    {"sharpSFindsItself", "STRA\xDF" "E", "stra\xDF" "e", 0},
    {"bracketIsNotBrace", "{x}", "[x]", npos}, // '[' and '{' differ only in the case bit
    {"atIsNotBacktick", "`a`", "@A@", npos},
    {"braceFindsBrace", "a{x}b", "{X}", 1},
    {"needleIsWholeText", "Zwieback", "zwieback", 0},
    {"needleAtVeryEnd", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa<BR>", "<br>", 76},
    {"firstOfSeveral", "xBRx<br>brBR", "br", 1},
    {"needleLongerThanText", "abc", "abcd", npos},
    {"emptyNeedleOccursNowhere", "abc", "", npos},
    {"emptyText", "", "a", npos},
    {"singleByte", "xyZ", "z", 2},
    {"lastByteFitsButMiddleDiffers", "Haxs Haus", "haus", 5},
};

class FindTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTable, findsFirstOccurrenceIgnoringLetterCase)
{
    const FindCase &c = GetParam();
    EXPECT_EQ(CaseFinder(c.needle).find(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTable, ::testing::ValuesIn(kFindCases), kiv::test::CaseName{});

// A failing case names itself in the output, not "56-byte object <...>".
TEST(CaseNames, tableCasesPrintAsTheirNames)
{
    EXPECT_EQ(::testing::PrintToString(kFindCases.front()), "lowerFindsCapitalised");
}

// The reference: an upper-cased copy of both, searched plainly.
std::size_t referenceFind(const std::string &text, const std::string &needle)
{
    if (needle.empty())
        return npos;
    return kiv::core::upperSearch(text).find(kiv::core::upperSearch(needle));
}

// Every length and offset around the 16- and 64-byte blocks, over an alphabet of near misses
// (both cases, the case-bit twins '[' and '{', both umlauts, "ÿ" and "Ÿ" with the bytes their
// wider fit also admits, "×" and "÷"), against the reference. Each text
// sits in its own allocation of exactly its size, so a read past its end shows under ASan.
TEST(CaseFinder, agreesWithReferenceAtEveryLengthAndOffset)
{
    const std::string alphabet = "aAbB[{\xC4\xE4\xFF\x9F\xBF\xDF\xD7\xF7";
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(state >> 33);
    };
    int found = 0;
    for (std::size_t length = 0; length <= 200; ++length) {
        for (int round = 0; round < 20; ++round) {
            std::string text(length, ' ');
            for (char &c : text)
                c = alphabet[next() % 4 == 0 ? next() % alphabet.size() : next() % 2];
            const std::size_t needleLength = 1 + next() % 24;
            std::string needle;
            if (length >= needleLength && next() % 2 == 0) {
                needle = text.substr(next() % (length - needleLength + 1), needleLength);
                for (char &c : needle)
                    c = next() % 2 ? kiv::core::upperSearch(c) : c;
            } else {
                for (std::size_t k = 0; k < needleLength; ++k)
                    needle += alphabet[next() % alphabet.size()];
            }
            const std::size_t expected = referenceFind(text, needle);
            found += expected != npos;
            auto exact = std::make_unique<char[]>(length ? length : 1);
            std::copy(text.begin(), text.end(), exact.get());
            ASSERT_EQ(CaseFinder(needle).find(std::string_view(exact.get(), length)), expected)
                << "text \"" << text << "\" needle \"" << needle << "\"";
        }
    }
    EXPECT_GT(found, 1000); // the table above must test hits, not only misses
}

TEST(CaseFinder, findsNeedleInEveryPositionOfALongText)
{
    const CaseFinder finder("zWIEBACK");
    for (std::size_t at = 0; at + 8 <= 300; ++at) {
        std::string text(300, 'z');
        text.replace(at, 8, "Zwieback");
        ASSERT_EQ(finder.find(text), at);
    }
}

} // namespace
