#include "core/search/asciicasefinder.h"

#include "core/engine/asciicase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using kiv::core::AsciiCaseFinder;

struct FindCase {
    const char *name;
    std::string text;
    std::string needle;
    std::size_t expected;
};

constexpr std::size_t npos = std::string_view::npos;

// Windows-1252: C4 Ä, E4 ä, DF ß.
const std::vector<FindCase> kFindCases = {
    {"lowerFindsCapitalised", "Hausbau", "haus", 0},
    {"upperFindsLower", "ein hausbau", "HAUS", 4},
    {"umlautsAreNotFolded", "\xC4pfel", "\xE4pfel", npos},
    {"umlautFindsItself", "rote \xC4pfel", "\xC4PFEL", 5},
    {"sharpSIsNotSS", "Stra\xDF" "e", "strasse", npos},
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

TEST_P(FindTable, findsFirstOccurrenceFoldingOnlyAsciiLetters)
{
    const FindCase &c = GetParam();
    EXPECT_EQ(AsciiCaseFinder(c.needle).find(c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTable, ::testing::ValuesIn(kFindCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The reference: an upper-cased copy of both, searched plainly.
std::size_t referenceFind(const std::string &text, const std::string &needle)
{
    if (needle.empty())
        return npos;
    return kiv::core::upperAscii(text).find(kiv::core::upperAscii(needle));
}

// Every length and offset around the 16- and 64-byte blocks, over an alphabet of near misses
// (both cases, the case-bit twins '[' and '{', both umlauts), against the reference. Each text
// sits in its own allocation of exactly its size, so a read past its end shows under ASan.
TEST(AsciiCaseFinder, agreesWithReferenceAtEveryLengthAndOffset)
{
    const std::string alphabet = "aAbB[{\xC4\xE4";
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
                    c = next() % 2 ? kiv::core::upperAscii(c) : c;
            } else {
                for (std::size_t k = 0; k < needleLength; ++k)
                    needle += alphabet[next() % alphabet.size()];
            }
            const std::size_t expected = referenceFind(text, needle);
            found += expected != npos;
            auto exact = std::make_unique<char[]>(length ? length : 1);
            std::copy(text.begin(), text.end(), exact.get());
            ASSERT_EQ(AsciiCaseFinder(needle).find(std::string_view(exact.get(), length)), expected)
                << "text \"" << text << "\" needle \"" << needle << "\"";
        }
    }
    EXPECT_GT(found, 1000); // the table above must test hits, not only misses
}

TEST(AsciiCaseFinder, findsNeedleInEveryPositionOfALongText)
{
    const AsciiCaseFinder finder("zWIEBACK");
    for (std::size_t at = 0; at + 8 <= 300; ++at) {
        std::string text(300, 'z');
        text.replace(at, 8, "Zwieback");
        ASSERT_EQ(finder.find(text), at);
    }
}

} // namespace
