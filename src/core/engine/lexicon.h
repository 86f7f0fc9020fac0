#pragma once

#include "book.h"
#include "status.h"

#include <memory>
#include <string>
#include <vector>

namespace kiv::core {

// The library: the books in the order they were added; a book's position is its slot.
// Books are only ever appended, so every EntryID stays valid for the whole run.
class Lexicon {
public:
    // Sets the book's idBase from its slot and appends it.
    Book &addBook(std::unique_ptr<Book> book);
    int bookCount() const { return static_cast<int>(m_books.size()); }
    Book *book(int slot) const
    {
        return slot >= 0 && slot < bookCount() ? m_books[static_cast<size_t>(slot)].get() : nullptr;
    }

    // Adds one unread book per "*.kiv" file of folder (which ends with a separator), sorted by
    // file name ignoring letter case, then by bytes, so that slots are stable between runs.
    // Only plain files count, links followed; returns the paths of the other "*.kiv" names
    // (pipes, devices, dangling links: the caller notes them), in the same order. Folders are
    // passed over silently.
    std::vector<std::string> loadFolder(const std::string &folder);
    // Writes every modified, named, not removed book; stops at the first failure.
    Status saveAll();

    Book *bookOf(EntryID id) const;
    Entry *entryOf(EntryID id) const;
    std::string titleOf(EntryID id) const;

    EntryID findTermInLibrary(std::string_view upperKey) const;
    void indexStep();
    bool indexingDone() const { return indexBook >= bookCount(); }

    int indexBook = 0;
    int indexPos = 0;

private:
    std::vector<std::unique_ptr<Book>> m_books;
};

} // namespace kiv::core
