/*
 * Keeps one delete so it can be taken back: record stores the book, the positions and the entry
 * pointers found there, canUndo checks the first position still holds that pointer and is deleted,
 * and undo restores the positions that still match, then forgets everything. A new record replaces
 * the old one.
 */
#include "deleteundo.h"

#include "core/engine/book.h"

namespace kiv::core {

void DeleteUndo::record(Book &book, std::vector<int> positions)
{
    // Cleared first, so an empty delete also drops what an earlier one recorded.
    clear();
    if (positions.empty())
        return;
    m_book = &book;
    for (int index : positions)
        m_entries.push_back(book.entryAt(index));
    m_positions = std::move(positions);
}

void DeleteUndo::clear()
{
    m_book = nullptr;
    m_positions.clear();
    m_entries.clear();
}

bool DeleteUndo::canUndo() const
{
    // The first entry tells: the others went with it and come back with it.
    if (!m_book || m_book->removed || m_positions.empty())
        return false;
    const Entry *first = m_book->entryAt(m_positions.front());
    return first == m_entries.front() && first->deleted;
}

EntryID DeleteUndo::undo()
{
    if (!canUndo())
        return 0;
    Book &book = *m_book;
    std::vector<int> back;
    // Only positions that still hold their recorded entry are restored; the others are left alone.
    for (std::size_t i = 0; i < m_positions.size(); ++i)
        if (book.entryAt(m_positions[i]) == m_entries[i])
            back.push_back(m_positions[i]);
    const int root = m_positions.front();
    // The root alone is checked: if its parent no longer exists or is deleted, it comes back at
    // the top level.
    if (StructEntry *s = asStruct(*book.entryAt(root)); s && s->parent != 0) {
        const Entry *parent = book.entryById(s->parent);
        if (!parent || parent->deleted)
            s->parent = 0;
    }
    book.restoreEntries(back);
    book.markModified();
    clear();
    return book.idOfIndex(root);
}

} // namespace kiv::core
