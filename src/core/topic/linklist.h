#pragma once

#include "core/engine/entryid.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

// One link of the displayed text. Offsets count a paragraph break as two characters.
struct Link {
    int start = 0;
    int length = 0;
    std::string target;
};

// The links of the text on display, in the order they were added. Links may overlap; the
// first one that covers a position answers for it.
class LinkList {
public:
    void add(int start, int length, std::string target);
    // The target of the first link with start <= position < start + length, or "".
    std::string targetAt(int position) const;
    // Keeps the links in step with an edit of `delta` characters at `position` (the selection
    // start before the edit): links from there on move, a link that holds it grows or shrinks.
    void shift(int position, int delta);
    void clear();

    const std::vector<Link> &links() const { return m_links; }
    bool empty() const { return m_links.empty(); }

private:
    bool inOrder() const;

    std::vector<Link> m_links;
    // Whether the links are sorted and disjoint, so that a binary search finds the first cover.
    // The renderer adds them that way; after edits it is checked again when first needed.
    mutable std::optional<bool> m_inOrder = true;
};

// A link target names an entry when it is a whole decimal number that fits an EntryID;
// anything else ("3d.doc", "http://...") is for the operating system to open.
std::optional<EntryID> entryTarget(std::string_view target);

} // namespace kiv::core
