#pragma once

#include "core/engine/entryid.h"

#include <vector>

namespace kiv::core {

class Book;
class Entry;

// The order of the entry tree's top level: headings first, then by title with only "a" to "z"
// upper-cased, bytes compared as unsigned values and the end of a title counting as byte 0.
// nullptr stands for a node without an entry (empty title, ordinary entry). <0, 0 or >0.
int compareEntryNodes(const Entry *a, const Entry *b);

// What the entry tree shows of a book, without a toolkit: the top-level entries in tree order and
// the children of each entry in list order, deleted entries never. A tree model wraps it and asks
// for rows as the view needs them.
//
// Showing a book costs one pass over its entries and one stable sort of the top level. The child
// lists are made when the first one is asked for, all in one further pass, and kept up to date by
// the calls below; the book's entries must only change through them (or be followed by setBook).
class EntryTreeIndex {
public:
    EntryTreeIndex() = default;
    explicit EntryTreeIndex(Book &book) { setBook(&book); }

    // Shows a book (nullptr: none). Marks every entry that another entry names as its parent
    // (StructEntry::hasChildren) and moves entries whose parent is no entry of the book to the
    // top level (parent := 0, the book is not marked modified).
    void setBook(Book *book);
    Book *book() const { return m_book; }

    int topLevelCount() const { return static_cast<int>(m_top.size()); }
    EntryID topLevelAt(int row) const; // 0 when there is no such row
    // Whether the node gets an expand button: the entry's hasChildren mark.
    bool hasChildrenMark(EntryID id) const;
    int childCount(EntryID parent) const;
    EntryID childAt(EntryID parent, int row) const; // 0 when there is no such row

    // The entry's parent node, 0 at the top level.
    EntryID parentOf(EntryID id) const;
    // The entry's position among its siblings from 0, or -1 when the tree has no node for it.
    int rowOf(EntryID id) const;
    // The entries from the top level down to `id`, or empty when `id` is not reachable from the
    // top level (a deleted entry, one of another book, one under a parent cycle).
    std::vector<EntryID> pathTo(EntryID id) const;

    // Where a node was put or taken from.
    struct Place {
        EntryID parent = 0; // 0: the top level
        int row = -1;       // -1: nowhere
    };
    // After `id` was appended to the book: a top-level entry goes to the end of the top level
    // until the next sort, a sub-entry to the end of its parent's children (and marks the
    // parent). An entry the tree already holds stays where it is.
    Place appendEntry(EntryID id);
    // After a title or kind changed: sorts the top level again; equal entries keep their order.
    void sortTopLevel();
    // After the title or kind of the top-level entry `id` changed: the row a new sort would give
    // it, found by a binary search, or -1 when the level is not in order apart from this entry
    // (a new entry stood at the end before) and must be sorted as a whole.
    int sortedRowOf(EntryID id) const;
    bool topLevelInOrder() const { return m_unsortedTail == 0; }
    // Moves a top-level node to the row sortedRowOf gave; the level is in order afterwards.
    void moveTopLevel(int from, int to);
    // After `id` was deleted: takes its node (and with it the nodes below) out of the tree.
    Place removeEntry(EntryID id);
    // After `id` (and the entries below it) came back from being deleted: where its node goes.
    // A top-level node goes to the end of the level until the next sort; a sub-entry to its place
    // in list order. Nowhere when its parent has no node.
    Place restoredPlaceOf(EntryID id) const;
    Place restoreEntry(EntryID id);

private:
    int indexOf(EntryID id) const; // position in the book's list, or -1
    void ensureChildren() const;
    void renumber(const std::vector<EntryID> &siblings, std::size_t from) const;
    void forgetSubtree(int index) const;

    Book *m_book = nullptr;
    std::vector<EntryID> m_top;
    // Per entry position: the row among its siblings, -1 when it has no node (yet).
    mutable std::vector<int> m_row;
    // Per entry position: its children in list order; made on the first question about children.
    mutable std::vector<std::vector<EntryID>> m_children;
    mutable bool m_childrenMade = false;
    // The last top-level nodes that were appended since the level was last sorted.
    int m_unsortedTail = 0;
};

} // namespace kiv::core
