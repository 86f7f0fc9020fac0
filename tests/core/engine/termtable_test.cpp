/*
 * Tests a TermTable that maps byte-string keys to int32 values: exact-match lookup, zero as "no
 * value", node counting, growth of a node's children and memory accounting. A parameterized suite
 * replays adds in order on a fresh table and then checks finds. Further tests trace node counts
 * step by step, give one node all 256 possible children, and compare against a std::map under
 * random adds. Every test builds its own table, and clear must return it to the one-node empty
 * state and leave it usable.
 */
#include "core/engine/termtable.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

using kiv::core::TermTable;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// One table case. Adds run in order on a fresh table. An expected 0 in finds means the key holds
// no value, because find gives 0 for a key that was never stored.
struct LookupCase {
    const char *name;
    std::vector<std::pair<std::string, std::int32_t>> adds; // in this order
    std::vector<std::pair<std::string, std::int32_t>> finds; // key, expected value
};

class TermTableLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(TermTableLookup, findsExactlyTheStoredKeys)
{
    TermTable table;
    // Order matters: a later add for the same key overwrites the earlier one, which the
    // lastAddWins and valueZeroRemoves cases rely on.
    for (const auto &[key, value] : GetParam().adds)
        table.add(key, value);
    for (const auto &[key, expected] : GetParam().finds)
        EXPECT_EQ(table.find(key), expected) << "key \"" << key << "\"";
}

const std::string kMueller = "M\xDCLLER"; // Windows-1252 capital U umlaut
// Differs from kMueller in a single byte. The umlautsAreNotFolded case expects it to find 0, so
// lookups compare bytes exactly.
const std::string kMuellerLower = "M\xFCLLER";

// The last argument names each generated test after its case's name field, so every name must be
// unique and a valid test identifier. The allByteValues case builds keys with an explicit length
// so the embedded zero byte is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, TermTableLookup,
    testing::Values(
        LookupCase{"prefixAndLongerTextGiveNothing", {{"ABC", 5}}, {{"ABC", 5}, {"AB", 0}, {"ABCD", 0}, {"A", 0}, {"B", 0}}},
        LookupCase{"lastAddWins", {{"ABC", 5}, {"ABC", 7}}, {{"ABC", 7}}},
        LookupCase{"valueZeroRemoves", {{"ABC", 5}, {"ABC", 0}}, {{"ABC", 0}}},
        LookupCase{"removingAPrefixKeepsTheLongerKey",
                   {{"HAUS", 1}, {"HAUSTUER", 2}, {"HAUS", 0}},
                   {{"HAUS", 0}, {"HAUSTUER", 2}, {"HAUST", 0}}},
        LookupCase{"emptyKeyIsNeverStored", {{"", 3}, {"A", 1}}, {{"", 0}, {"A", 1}}},
        LookupCase{"umlautsAreNotFolded", {{kMueller, 4}}, {{kMueller, 4}, {kMuellerLower, 0}}},
        LookupCase{"siblingsInAnyOrder",
                   {{"BA", 1}, {"BC", 2}, {"BB", 3}, {"B", 4}, {"C", 5}},
                   {{"BA", 1}, {"BB", 3}, {"BC", 2}, {"B", 4}, {"C", 5}, {"BD", 0}}},
        LookupCase{"allByteValuesAreCharacters",
                   {{std::string("A\0B", 3), 1}, {"\xFF\xFF", 2}, {"A", 3}},
                   {{std::string("A\0B", 3), 1}, {std::string("A\0", 2), 0}, {"\xFF\xFF", 2}, {"\xFF", 0}, {"A", 3}}},
        LookupCase{"negativeValuesAreKept", {{"X", -3}}, {{"X", -3}}}),
    [](const testing::TestParamInfo<LookupCase> &info) { return std::string(info.param.name); });

TEST(TermTable, countsTheNodesItMakes)
{
    TermTable table;
    EXPECT_EQ(table.nodeCount(), 1) << "the root";
    EXPECT_TRUE(table.isEmpty());
    table.add("ABC", 1);
    // Root plus one node for each byte of ABC: 1 + 3 = 4.
    EXPECT_EQ(table.nodeCount(), 4);
    table.add("ABD", 2);
    // ABD shares the A and B nodes, so only the D node is new: 4 + 1 = 5.
    EXPECT_EQ(table.nodeCount(), 5);
    table.add("AB", 3);
    table.add("", 4);
    // AB ends on an existing node and the empty key ends on the root, so neither makes a node.
    EXPECT_EQ(table.nodeCount(), 5);
    table.add("XY", 0); // makes its nodes, though it stores no value
    EXPECT_EQ(table.nodeCount(), 7);
    EXPECT_FALSE(table.isEmpty());

    // After clear only the root is left and no key has a value.
    table.clear();
    EXPECT_EQ(table.nodeCount(), 1);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.find("ABC"), 0);
    table.add("ABC", 9);
    EXPECT_EQ(table.find("ABC"), 9) << "usable again after clear";
}

TEST(TermTable, nodeWithEveryPossibleChild)
{
    // Children blocks grow through every size up to 256; each move must keep every child.
    TermTable table;
    // Values are c + 1 so that no key gets 0, which would mean "no value".
    for (int c = 0; c < 256; ++c)
        table.add(std::string("Q") + static_cast<char>(c) + "Z", c + 1);
    // Root, the Q node, 256 middle nodes (one per byte value) and one Z node under each of them.
    EXPECT_EQ(table.nodeCount(), 1 + 1 + 256 + 256);
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(table.find(std::string("Q") + static_cast<char>(c) + "Z"), c + 1) << c;
        // Each middle node is only a prefix of a stored key, so it holds no value.
        EXPECT_EQ(table.find(std::string("Q") + static_cast<char>(c)), 0) << c;
    }
}

// Keys from a small alphabet share long prefixes and make every kind of branching; a map
// says what the table must answer after adds, overwrites and removals in random order.
TEST(TermTable, agreesWithAMapUnderRandomAdds)
{
    // A fixed seed makes every run use the same sequence of keys and values.
    std::mt19937 rng(7);
    auto randomKey = [&] {
        static const std::string alphabet = "ABEHNRSTU\xC4\xDC";
        // Keys are 1 to 8 bytes long, taken from an 11-byte alphabet, so they often share long
        // prefixes.
        std::string key(1 + rng() % 8, ' ');
        for (char &c : key)
            c = alphabet[rng() % alphabet.size()];
        return key;
    };
    TermTable table;
    // Two rounds with clear between them check that a cleared table behaves like a new one under
    // the same load. The model is rebuilt each round for that reason.
    for (int round = 0; round < 2; ++round) {
        std::map<std::string, std::int32_t> model;
        for (int i = 0; i < 20000; ++i) {
            const std::string key = randomKey();
            // About one value in ten is 0 to exercise removal. The others lie in 1..65535.
            const std::int32_t value = rng() % 10 == 0 ? 0 : static_cast<std::int32_t>(rng() % 65535 + 1);
            table.add(key, value);
            model[key] = value;
        }
        // Checks every key the model saw, including those whose last value was 0.
        for (const auto &[key, value] : model)
            ASSERT_EQ(table.find(key), value) << "key \"" << key << "\" in round " << round;
        // New random keys also probe keys that were never added, and those must give 0.
        for (int i = 0; i < 20000; ++i) {
            const std::string key = randomKey();
            const auto it = model.find(key);
            ASSERT_EQ(table.find(key), it == model.end() ? 0 : it->second) << "key \"" << key << "\"";
        }
        table.clear();
    }
}

TEST(TermTable, memoryStaysSmallAndClearGivesItBack)
{
    static const char *const stems[] = {"HAUS", "TUER", "SCHLUESSEL", "BAHN", "HOF", "WASSER", "KRAFT",
                                        "WERK", "STADT", "LAND", "BERG", "FLUSS", "WALD", "FELD",
                                        "GARTEN", "STRASSE", "BRUECKE", "TURM", "SCHULE", "BUCH"};
    std::mt19937 rng(11);
    TermTable table;
    // Baseline: the memory an empty table reports, root included.
    const std::size_t emptyBytes = table.memoryBytes();
    for (int i = 0; i < 2000; ++i) {
        std::string key;
        // Each key is one to three stems plus a final letter, so many keys share long prefixes.
        for (int parts = 1 + static_cast<int>(rng() % 3); parts > 0; --parts)
            key += stems[rng() % std::size(stems)];
        key += static_cast<char>('A' + rng() % 26);
        table.add(key, i + 1);
    }
    // The whole reported memory may be at most 16 bytes times the node count.
    EXPECT_LE(table.memoryBytes(), 16u * static_cast<std::size_t>(table.nodeCount()));
    table.clear();
    // clear must give back everything above the empty baseline.
    EXPECT_EQ(table.memoryBytes(), emptyBytes);
}

} // namespace
