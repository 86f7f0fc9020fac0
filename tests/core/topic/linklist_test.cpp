/*
 * Checks LinkList, which answers which target covers an offset and moves links after edits, and
 * entryTarget, which reads a target as an entry number. A lookup returns the first covering link
 * in insertion order, or an empty string.
 */
#include "core/topic/linklist.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

TEST(LinkList, targetAt_firstCoveringLinkInListOrder)
{
    LinkList links;
    // Links cover [start, start+length): "b" covers 5..7, "a" 0..1 and "c" 6..15. Offset 6 lies in
    // both "b" and "c", and "b" wins only because it was added first.
    links.add(5, 3, "b");
    links.add(0, 2, "a");
    links.add(6, 10, "c");
    EXPECT_EQ(links.targetAt(0), "a");
    EXPECT_EQ(links.targetAt(2), "");
    EXPECT_EQ(links.targetAt(6), "b");
    EXPECT_EQ(links.targetAt(8), "c");
    EXPECT_EQ(links.targetAt(16), "");
    links.clear();
    EXPECT_EQ(links.targetAt(0), "");
}

TEST(LinkList, targetAt_sortedLinks)
{
    LinkList links;
    for (int i = 0; i < 100; ++i)
        links.add(i * 10, 5, std::to_string(i));
    EXPECT_EQ(links.targetAt(0), "0");
    EXPECT_EQ(links.targetAt(994), "99");
    EXPECT_EQ(links.targetAt(995), "");
    EXPECT_EQ(links.targetAt(-1), "");
    EXPECT_EQ(links.targetAt(537), "");
    EXPECT_EQ(links.targetAt(534), "53");
}

TEST(LinkList, shift_followsTyping)
{
    auto shifted = [](int position, int delta) {
        LinkList links;
        links.add(10, 4, "x");
        // The link covers 10..13. An edit strictly inside it changes its length, an edit at its
        // start moves it, and an edit at or past its end leaves it alone.
        links.shift(position, delta);
        return std::make_pair(links.links()[0].start, links.links()[0].length);
    };
    EXPECT_EQ(shifted(12, 1), std::make_pair(10, 5)); // inside: longer
    EXPECT_EQ(shifted(10, 1), std::make_pair(11, 4)); // just before: moves
    EXPECT_EQ(shifted(14, 1), std::make_pair(10, 4)); // just after: unchanged
    EXPECT_EQ(shifted(3, -1), std::make_pair(9, 4));  // two typed over by one, before it
    EXPECT_EQ(shifted(11, -1), std::make_pair(10, 3));
}

TEST(LinkList, shift_thenLookupStillFindsTheFirstCover)
{
    LinkList links;
    links.add(0, 4, "a");
    links.add(4, 4, "b");
    // Traced: "a" grows to 0..6, and "b", which lies after position 2, moves to 7..10.
    links.shift(2, 3); // "a" grows over "b"'s new place
    EXPECT_EQ(links.targetAt(6), "a");
    EXPECT_EQ(links.targetAt(7), "b");
}

TEST(LinkTarget, entryNumbersOnly)
{
    // Only decimal digits within int range count. Leading zeros pass, 2147483648 is one past the
    // limit, and signs, spaces or other characters reject the target.
    EXPECT_EQ(entryTarget("12"), 12);
    EXPECT_EQ(entryTarget("007"), 7);
    EXPECT_EQ(entryTarget("2147483647"), 2147483647);
    EXPECT_FALSE(entryTarget("2147483648"));
    EXPECT_FALSE(entryTarget("3d.doc"));
    EXPECT_FALSE(entryTarget("12 "));
    EXPECT_FALSE(entryTarget(""));
    EXPECT_FALSE(entryTarget("http://x"));
    EXPECT_FALSE(entryTarget("-1"));
}

} // namespace
} // namespace kiv::core
