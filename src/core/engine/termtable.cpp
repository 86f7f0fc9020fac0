#include "termtable.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace kiv::core {

TermTable::TermTable() = default;

void TermTable::clear()
{
    if (m_used == 1)
        return;
    // Fresh vectors rather than clear(): an emptied table gives its memory back.
    m_nodes = std::vector<Node>();
    m_used = 1;
    for (auto &list : m_freeBlocks)
        list = std::vector<std::uint32_t>();
    m_rootChild.fill(0);
    m_nodeCount = 1;
}

void TermTable::add(std::string_view key, std::int32_t value)
{
    if (key.empty())
        return;
    const auto first = static_cast<std::uint8_t>(key[0]);
    std::uint32_t slot = m_rootChild[first];
    if (slot == 0) {
        slot = allocateBlock(0);
        m_nodes[slot] = Node{0, 0, 0, first, 0};
        m_rootChild[first] = slot;
        ++m_nodeCount;
    }
    for (std::size_t i = 1; i < key.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(key[i]);
        const std::uint32_t next = findChild(m_nodes[slot], c);
        slot = next != 0 ? next : appendChild(slot, c);
    }
    m_nodes[slot].value = value;
}

std::int32_t TermTable::find(std::string_view key) const
{
    if (key.empty())
        return 0;
    std::uint32_t slot = m_rootChild[static_cast<std::uint8_t>(key[0])];
    for (std::size_t i = 1; i < key.size() && slot != 0; ++i)
        slot = findChild(m_nodes[slot], static_cast<std::uint8_t>(key[i]));
    return slot != 0 ? m_nodes[slot].value : 0;
}

std::uint32_t TermTable::findChild(const Node &node, std::uint8_t c) const
{
    // Most nodes inside a word have a single child, which the node itself names.
    if (node.firstChar == c && node.childCount != 0)
        return node.child;
    for (std::uint32_t i = 1; i < node.childCount; ++i)
        if (m_nodes[node.child + i].ch == c)
            return node.child + i;
    return 0;
}

std::uint32_t TermTable::appendChild(std::uint32_t parent, std::uint8_t c)
{
    const std::uint32_t count = m_nodes[parent].childCount;
    std::uint32_t block = m_nodes[parent].child;
    if (count == 0) {
        block = allocateBlock(0);
    } else if (std::has_single_bit(count)) {
        // The block is full: move the children to one twice as big. They keep their order and
        // their own child blocks, and nothing but the parent refers to them.
        const int sizeClass = std::countr_zero(count);
        const std::uint32_t moved = allocateBlock(sizeClass + 1);
        std::copy_n(m_nodes.begin() + block, count, m_nodes.begin() + moved);
        m_freeBlocks[sizeClass].push_back(block);
        block = moved;
    }
    const std::uint32_t slot = block + count;
    m_nodes[slot] = Node{0, 0, 0, c, 0};
    Node &p = m_nodes[parent];
    if (count == 0)
        p.firstChar = c;
    p.child = block;
    p.childCount = static_cast<std::uint16_t>(count + 1);
    ++m_nodeCount;
    return slot;
}

std::uint32_t TermTable::allocateBlock(int sizeClass)
{
    auto &freeList = m_freeBlocks[sizeClass];
    if (!freeList.empty()) {
        const std::uint32_t block = freeList.back();
        freeList.pop_back();
        return block;
    }
    const std::size_t start = m_used;
    const std::size_t slots = std::size_t{1} << sizeClass;
    if (start + slots > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("Die Begriffstabelle ist voll.");
    // Grow by a quarter rather than the vector's doubling: the tables of the whole library
    // stay in memory for the run, and the copies are cheap next to making the nodes.
    if (start + slots > m_nodes.size()) {
        const std::size_t size = std::max(start + slots, m_nodes.size() + m_nodes.size() / 4 + 64);
        m_nodes.reserve(size); // exactly: resize alone would double the capacity
        m_nodes.resize(size);
    }
    m_used = static_cast<std::uint32_t>(start + slots);
    return static_cast<std::uint32_t>(start);
}

std::size_t TermTable::memoryBytes() const
{
    std::size_t bytes = m_nodes.capacity() * sizeof(Node) + sizeof(m_rootChild);
    for (const auto &list : m_freeBlocks)
        bytes += list.capacity() * sizeof(std::uint32_t);
    return bytes;
}

} // namespace kiv::core
