#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kiv::core {

// A book's index of its upper-cased entry titles: a character tree whose children form
// sibling lists in the order they were made. Values are entry positions + 1; 0 means none.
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
    std::int32_t nodeCount() const { return static_cast<std::int32_t>(m_nodes.size()); }
    // Bytes held by the table's nodes and lookup aids.
    std::size_t memoryBytes() const;
    bool isEmpty() const { return m_nodes.size() <= 1; }

private:
    struct Node {
        std::uint8_t ch = 0;
        std::uint8_t flags = 0;
        std::uint16_t spare = 0;
        std::int32_t value = 0;
        std::uint32_t sibling = 0; // index into m_nodes; 0 = none (the root is never a sibling)
        std::uint32_t child = 0;   // index into m_nodes; 0 = none
    };
    static_assert(sizeof(Node) == 16);

    std::vector<Node> m_nodes;
    // First-character shortcut for the root's sibling list, the busiest list of the tree.
    std::vector<std::uint32_t> m_rootChild;
};

} // namespace kiv::core
