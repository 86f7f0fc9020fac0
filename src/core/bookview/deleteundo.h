#pragma once

#include "core/engine/entryid.h"

#include <vector>

namespace kiv::core {

class Book;
class Entry;

// The last deleted entry with its subtree, so that deleting can be taken back. Deleting only
// sets flags, so taking it back clears them again and every identifier still names its entry.
class DeleteUndo {
public:
    // `positions` as Book::deleteEntry returned them, the deleted entry first.
    void record(Book &book, std::vector<int> positions);
    void clear();

    // Whether undo() would bring something back: the book is still in the library, and the
    // entries are still deleted and still the ones recorded (a reload makes new ones).
    bool canUndo() const;
    Book *book() const { return canUndo() ? m_book : nullptr; }

    // Brings the entries back at their places and marks the book modified. An entry whose parent
    // has gone since comes back at the top level. Returns the entry that was deleted, or 0.
    EntryID undo();

private:
    Book *m_book = nullptr;
    std::vector<int> m_positions;
    std::vector<const Entry *> m_entries;
};

} // namespace kiv::core
