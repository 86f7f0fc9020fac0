/*
 * Keeps the display's links with a cached flag saying whether they are sorted and disjoint. While
 * the flag holds, lookups binary-search; otherwise they scan. Edits reset the flag, and it is
 * worked out again when next needed.
 */
#include "linklist.h"

#include <algorithm>
#include <charconv>

namespace kiv::core {

void LinkList::add(int start, int length, std::string target)
{
    // An unknown flag stays unknown here. A known-sorted list turns unsorted when the new link
    // starts before the previous one ends.
    if (m_inOrder.value_or(false) && !m_links.empty()) {
        const Link &last = m_links.back();
        if (start < last.start + last.length || length < 0)
            m_inOrder = false;
    }
    m_links.push_back(Link{start, length, std::move(target)});
}

bool LinkList::inOrder() const
{
    if (!m_inOrder) {
        bool ok = true;
        for (std::size_t i = 0; ok && i < m_links.size(); ++i) {
            ok = m_links[i].length >= 0
                 && (i == 0 || m_links[i].start >= m_links[i - 1].start + m_links[i - 1].length);
        }
        m_inOrder = ok;
    }
    return *m_inOrder;
}

std::string LinkList::targetAt(int position) const
{
    if (inOrder()) {
        // With links {0,5} and {10,3}, position 11 finds {10,3} and returns its target. Position 7
        // steps back to {0,5}, lies past its end, and gets "".
        auto it = std::upper_bound(m_links.begin(), m_links.end(), position,
                                   [](int p, const Link &l) { return p < l.start; });
        if (it == m_links.begin())
            return {};
        --it;
        return position < it->start + it->length ? it->target : std::string();
    }
    for (const Link &l : m_links) {
        if (l.start <= position && position < l.start + l.length)
            return l.target;
    }
    return {};
}

void LinkList::shift(int position, int delta)
{
    for (Link &l : m_links) {
        // For a link {10,3}, shift(5,2) moves it to start 12, and shift(11,-1) shrinks it to
        // length 2.
        if (position <= l.start)
            l.start += delta;
        else if (position < l.start + l.length)
            l.length += delta;
    }
    m_inOrder.reset();
}

void LinkList::clear()
{
    m_links.clear();
    m_inOrder = true;
}

std::optional<EntryID> entryTarget(std::string_view target)
{
    // A leading digit is required, and the whole text must be read without overflow, so "12a" is
    // not an entry.
    if (target.empty() || target.front() < '0' || target.front() > '9')
        return std::nullopt;
    EntryID id = 0;
    const auto [end, ec] = std::from_chars(target.data(), target.data() + target.size(), id);
    if (ec != std::errc() || end != target.data() + target.size())
        return std::nullopt;
    return id;
}

} // namespace kiv::core
