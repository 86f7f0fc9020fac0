#include "entrytreeindex.h"

#include "core/engine/asciicase.h"
#include "core/engine/book.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kiv::core {

int compareEntryNodes(const Entry *a, const Entry *b)
{
    const int kindA = a && a->isHeading ? 1 : 0;
    const int kindB = b && b->isHeading ? 1 : 0;
    if (kindA != kindB)
        return kindA > kindB ? -1 : 1; // headings first
    const std::string_view keyA = a ? std::string_view(a->title) : std::string_view();
    const std::string_view keyB = b ? std::string_view(b->title) : std::string_view();
    const std::size_t common = std::min(keyA.size(), keyB.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(upperAscii(keyA[i]));
        const auto cb = static_cast<unsigned char>(upperAscii(keyB[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // The end of a key counts as byte 0, so only a longer key's non-zero bytes tell them apart.
    for (std::size_t i = common; i < keyA.size(); ++i)
        if (keyA[i] != 0)
            return 1;
    for (std::size_t i = common; i < keyB.size(); ++i)
        if (keyB[i] != 0)
            return -1;
    return 0;
}

int EntryTreeIndex::indexOf(EntryID id) const
{
    if (!m_book)
        return -1;
    // In 64 bits: a parent field read from a file may hold any number.
    const std::int64_t index = std::int64_t{id} - m_book->idBase - 1;
    return index >= 0 && index < m_book->entryCount() ? static_cast<int>(index) : -1;
}

void EntryTreeIndex::setBook(Book *book)
{
    m_book = book;
    m_top.clear();
    m_children.clear();
    m_childrenMade = false;
    m_unsortedTail = 0;
    m_row.assign(book ? static_cast<std::size_t>(book->entryCount()) : 0, -1);
    if (!book)
        return;
    const int count = book->entryCount();
    for (int i = 0; i < count; ++i) {
        Entry &entry = *book->entryAt(i);
        if (entry.deleted)
            continue;
        if (entry.isTopLevel()) {
            m_top.push_back(book->idOfIndex(i));
            continue;
        }
        StructEntry *child = asStruct(entry); // only a StructEntry can be below the top level
        if (!child)
            continue;
        const int parent = indexOf(child->parent);
        if (parent >= 0) {
            if (StructEntry *p = asStruct(*book->entryAt(parent)))
                p->hasChildren = true;
        } else {
            child->parent = 0;
            m_top.push_back(book->idOfIndex(i));
        }
    }
    sortTopLevel();
}

EntryID EntryTreeIndex::topLevelAt(int row) const
{
    return row >= 0 && row < topLevelCount() ? m_top[static_cast<std::size_t>(row)] : 0;
}

bool EntryTreeIndex::hasChildrenMark(EntryID id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return false;
    const StructEntry *s = asStruct(*m_book->entryAt(index));
    return s && s->hasChildren;
}

int EntryTreeIndex::childCount(EntryID parent) const
{
    const int index = indexOf(parent);
    if (index < 0)
        return 0;
    ensureChildren();
    const auto i = static_cast<std::size_t>(index);
    return i < m_children.size() ? static_cast<int>(m_children[i].size()) : 0;
}

EntryID EntryTreeIndex::childAt(EntryID parent, int row) const
{
    const int index = indexOf(parent);
    if (index < 0 || row < 0)
        return 0;
    ensureChildren();
    const auto i = static_cast<std::size_t>(index);
    if (i >= m_children.size() || row >= static_cast<int>(m_children[i].size()))
        return 0;
    return m_children[i][static_cast<std::size_t>(row)];
}

EntryID EntryTreeIndex::parentOf(EntryID id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return 0;
    const StructEntry *s = asStruct(*m_book->entryAt(index));
    return s ? s->parent : 0;
}

int EntryTreeIndex::rowOf(EntryID id) const
{
    const int index = indexOf(id);
    if (index < 0)
        return -1;
    if (parentOf(id) != 0)
        ensureChildren();
    const auto i = static_cast<std::size_t>(index);
    return i < m_row.size() ? m_row[i] : -1;
}

std::vector<EntryID> EntryTreeIndex::pathTo(EntryID id) const
{
    std::vector<EntryID> path;
    if (!m_book)
        return path;
    // Each step goes one level up; more steps than entries means a parent cycle.
    for (EntryID at = id; static_cast<int>(path.size()) <= m_book->entryCount();) {
        const int index = indexOf(at);
        // The row, not the deleted flag: a deleted entry keeps its node until removeEntry takes
        // it, and the model must find that node to tell the view the row goes.
        if (index < 0 || rowOf(at) < 0)
            return {};
        path.push_back(at);
        at = parentOf(at);
        if (at == 0) {
            std::reverse(path.begin(), path.end());
            return path;
        }
    }
    return {};
}

EntryTreeIndex::Place EntryTreeIndex::appendEntry(EntryID id)
{
    const int index = indexOf(id);
    if (index < 0)
        return {};
    m_row.resize(static_cast<std::size_t>(m_book->entryCount()), -1);
    if (m_childrenMade)
        m_children.resize(static_cast<std::size_t>(m_book->entryCount()));
    const auto i = static_cast<std::size_t>(index);
    if (m_row[i] >= 0)
        return {parentOf(id), m_row[i]};
    Entry &entry = *m_book->entryAt(index);
    if (entry.deleted)
        return {};

    if (StructEntry *s = asStruct(entry); s && s->parent != 0) {
        const int parent = indexOf(s->parent);
        if (parent >= 0) {
            if (StructEntry *p = asStruct(*m_book->entryAt(parent)))
                p->hasChildren = true;
            ensureChildren(); // when it makes the lists now, they hold the new entry already
            if (rowOf(s->parent) < 0)
                return {}; // below a parent that has no node
            auto &siblings = m_children[static_cast<std::size_t>(parent)];
            if (m_row[i] < 0) {
                siblings.push_back(id);
                m_row[i] = static_cast<int>(siblings.size()) - 1;
            }
            return {s->parent, m_row[i]};
        }
        s->parent = 0; // no such entry: shown at the top level, as when the book is shown
    }
    m_top.push_back(id);
    m_row[i] = topLevelCount() - 1;
    ++m_unsortedTail;
    return {0, m_row[i]};
}

void EntryTreeIndex::sortTopLevel()
{
    // Compare entries, not identifiers, so that the sort does not look each one up again.
    std::vector<std::pair<const Entry *, EntryID>> nodes;
    nodes.reserve(m_top.size());
    for (EntryID id : m_top)
        nodes.emplace_back(m_book->entryById(id), id);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const auto &a, const auto &b) { return compareEntryNodes(a.first, b.first) < 0; });
    for (std::size_t row = 0; row < nodes.size(); ++row)
        m_top[row] = nodes[row].second;
    renumber(m_top, 0);
    m_unsortedTail = 0;
}

int EntryTreeIndex::sortedRowOf(EntryID id) const
{
    const int row = rowOf(id);
    const int count = topLevelCount();
    if (row < 0 || parentOf(id) != 0 || m_top[static_cast<std::size_t>(row)] != id)
        return -1;
    if (m_unsortedTail > 1 || (m_unsortedTail == 1 && row != count - 1))
        return -1;
    // The others are in order: the entry goes among its equals where a stable sort puts it,
    // which is after those of them that stood before it.
    const Entry *entry = m_book->entryById(id);
    const auto entryAtRow = [&](int r) {
        const int other = r < row ? r : r + 1; // rows of the level without the entry
        return m_book->entryById(m_top[static_cast<std::size_t>(other)]);
    };
    int lo = 0;
    int hi = count - 1;
    while (lo < hi) { // first row whose entry is not before `entry`
        const int mid = (lo + hi) / 2;
        if (compareEntryNodes(entryAtRow(mid), entry) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    int end = lo;
    hi = count - 1;
    while (end < hi) { // first row whose entry is after `entry`
        const int mid = (end + hi) / 2;
        if (compareEntryNodes(entryAtRow(mid), entry) <= 0)
            end = mid + 1;
        else
            hi = mid;
    }
    return std::clamp(row, lo, end);
}

void EntryTreeIndex::moveTopLevel(int from, int to)
{
    const int count = topLevelCount();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return;
    const EntryID id = m_top[static_cast<std::size_t>(from)];
    m_top.erase(m_top.begin() + from);
    m_top.insert(m_top.begin() + to, id);
    for (int row = std::min(from, to); row <= std::max(from, to); ++row)
        m_row[static_cast<std::size_t>(indexOf(m_top[static_cast<std::size_t>(row)]))] = row;
    m_unsortedTail = 0;
}

EntryTreeIndex::Place EntryTreeIndex::restoredPlaceOf(EntryID id) const
{
    // m_row directly: asking rowOf could make the child lists now, with the entry already in.
    const int index = indexOf(id);
    if (index < 0 || m_book->entryAt(index)->deleted || static_cast<std::size_t>(index) >= m_row.size() ||
        m_row[static_cast<std::size_t>(index)] >= 0)
        return {};
    const EntryID parent = parentOf(id);
    if (parent == 0)
        return {0, topLevelCount()};
    const int p = indexOf(parent);
    // Without child lists no node below the top level exists yet; they are made when asked.
    if (p < 0 || !m_childrenMade || m_row[static_cast<std::size_t>(p)] < 0 || m_book->entryAt(p)->deleted)
        return {parent, -1};
    int row = 0;
    for (EntryID sibling : m_children[static_cast<std::size_t>(p)])
        if (indexOf(sibling) < index)
            ++row;
    return {parent, row};
}

EntryTreeIndex::Place EntryTreeIndex::restoreEntry(EntryID id)
{
    const Place place = restoredPlaceOf(id);
    if (place.parent != 0)
        if (StructEntry *p = asStruct(*m_book->entryById(place.parent)))
            p->hasChildren = true;
    if (place.row < 0)
        return place;
    if (place.parent == 0) {
        m_top.push_back(id);
        m_row[static_cast<std::size_t>(indexOf(id))] = topLevelCount() - 1;
        ++m_unsortedTail;
    }
    // The child lists of the entries that came back are made again from the book.
    if (m_childrenMade) {
        m_childrenMade = false;
        ensureChildren();
    }
    return place;
}

EntryTreeIndex::Place EntryTreeIndex::removeEntry(EntryID id)
{
    const int index = indexOf(id);
    const int row = rowOf(id);
    if (index < 0 || row < 0)
        return {};
    const EntryID parent = parentOf(id);
    if (parent != 0 && indexOf(parent) < 0)
        return {};
    std::vector<EntryID> &siblings =
        parent == 0 ? m_top : m_children[static_cast<std::size_t>(indexOf(parent))];
    const auto at = static_cast<std::size_t>(row);
    if (at >= siblings.size() || siblings[at] != id)
        return {};
    if (parent == 0 && row >= topLevelCount() - m_unsortedTail)
        --m_unsortedTail;
    siblings.erase(siblings.begin() + row);
    renumber(siblings, at);
    m_row[static_cast<std::size_t>(index)] = -1;
    forgetSubtree(index);
    return {parent, row};
}

void EntryTreeIndex::ensureChildren() const
{
    if (m_childrenMade || !m_book)
        return;
    const int count = m_book->entryCount();
    m_row.resize(static_cast<std::size_t>(count), -1);
    m_children.assign(static_cast<std::size_t>(count), {});
    for (int i = 0; i < count; ++i) {
        const Entry &entry = *m_book->entryAt(i);
        const StructEntry *s = asStruct(entry);
        if (entry.deleted || !s || s->parent == 0)
            continue;
        const int parent = indexOf(s->parent);
        if (parent < 0)
            continue;
        auto &siblings = m_children[static_cast<std::size_t>(parent)];
        siblings.push_back(m_book->idOfIndex(i));
        m_row[static_cast<std::size_t>(i)] = static_cast<int>(siblings.size()) - 1;
    }
    m_childrenMade = true;

    // Entries below a parent cycle, or below a deleted parent, can never be reached from the top
    // level: they get no node, so that a row always means a node.
    std::vector<char> reached(static_cast<std::size_t>(count), 0);
    std::vector<int> pending;
    for (EntryID id : m_top) {
        const int top = indexOf(id);
        if (top < 0)
            continue;
        reached[static_cast<std::size_t>(top)] = 1;
        pending.push_back(top);
    }
    while (!pending.empty()) {
        const auto at = static_cast<std::size_t>(pending.back());
        pending.pop_back();
        for (EntryID child : m_children[at]) {
            const int c = indexOf(child);
            if (!reached[static_cast<std::size_t>(c)]) {
                reached[static_cast<std::size_t>(c)] = 1;
                pending.push_back(c);
            }
        }
    }
    for (std::size_t i = 0; i < reached.size(); ++i) {
        if (reached[i])
            continue;
        m_children[i].clear();
        m_row[i] = -1;
    }
}

void EntryTreeIndex::renumber(const std::vector<EntryID> &siblings, std::size_t from) const
{
    for (std::size_t row = from; row < siblings.size(); ++row)
        m_row[static_cast<std::size_t>(indexOf(siblings[row]))] = static_cast<int>(row);
}

void EntryTreeIndex::forgetSubtree(int index) const
{
    if (!m_childrenMade)
        return;
    std::vector<int> pending{index};
    while (!pending.empty()) {
        const auto at = static_cast<std::size_t>(pending.back());
        pending.pop_back();
        if (at >= m_children.size())
            continue;
        for (EntryID child : m_children[at]) {
            const int c = indexOf(child);
            m_row[static_cast<std::size_t>(c)] = -1;
            pending.push_back(c);
        }
        m_children[at].clear(); // cleared before its children are visited, so a cycle ends
    }
}

} // namespace kiv::core
