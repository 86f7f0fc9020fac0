#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv::core {

// A book's index of its upper-cased entry titles: a character tree whose children are kept
// in the order they were made. Values are entry positions + 1; 0 means none.
class TermTable {
public:
    TermTable();

    void clear();
    // Stores value under key, replacing an earlier value; an empty key adds nothing and a
    // value of 0 removes the value.
    void add(std::string_view key, std::int32_t value);
    // The value stored under exactly key, or 0.
    std::int32_t find(std::string_view key) const;

    // Nodes made since creation or the last clear, the root included.
    std::int32_t nodeCount() const { return m_nodeCount; }
    // Bytes held by the table's nodes and lookup aids.
    std::size_t memoryBytes() const;
    bool isEmpty() const { return m_nodeCount <= 1; }

private:
    // The children of a node sit side by side in one block, so that looking a character up
    // reads a few adjacent nodes instead of chasing a sibling chain through memory. The order
    // inside a block is the order of making, as in a sibling list. Blocks have a power-of-two
    // capacity; a full block moves to one twice its size, and the space it leaves is reused.
    struct Node {
        std::int32_t value = 0;
        std::uint32_t child = 0;      // first slot of the child block; 0 = no children
        std::uint16_t childCount = 0; // up to 256
        std::uint8_t ch = 0;          // the character this node stands for
        std::uint8_t firstChar = 0;   // ch of the first child, so a mismatch needs no further read
    };
    static_assert(sizeof(Node) == 12);

    static constexpr int kSizeClasses = 9; // blocks of 1, 2, 4 ... 256 slots

    std::uint32_t findChild(const Node &node, std::uint8_t c) const;
    std::uint32_t appendChild(std::uint32_t parent, std::uint8_t c);
    std::uint32_t allocateBlock(int sizeClass);

    // Slot 0 is the root; its children are reached through m_rootChild rather than a block,
    // since every lookup starts there. An empty table allocates nothing, because a book
    // empties its table on every change.
    std::vector<Node> m_nodes; // all slots, used or not: the vector grows by hand
    std::uint32_t m_used = 1;  // slots handed out so far, the root's included
    std::array<std::uint32_t, 256> m_rootChild{}; // first-level node per character; 0 = none
    std::vector<std::uint32_t> m_freeBlocks[kSizeClasses];
    std::int32_t m_nodeCount = 1;
};

} // namespace kiv::core
