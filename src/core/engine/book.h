#pragma once

#include "entry.h"
#include "entryid.h"
#include "status.h"
#include "termtable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kiv::core {

class ByteSource;

// A book: header fields, state flags, the entry list in file order and the term table.
// Every change to the entries goes through markModified(), which also empties the term table.
class Book {
public:
    Book() = default;
    explicit Book(std::string fileName) : fileName(std::move(fileName)) {}
    Book(const Book &) = delete;
    Book &operator=(const Book &) = delete;

    // Header fields, stored in the book file.
    std::string name;
    std::string category;
    std::string updateUrl;
    std::string publishTarget;
    std::int32_t symbol = 0;
    std::int32_t version = 0;
    std::int32_t formatVersion = 0;
    bool mayExport = true;
    bool mayChange = true;
    bool mayCopy = true;
    bool authorCopy = false;
    bool linkIntra = true;
    bool linkOut = true;
    bool linkIn = true;
    bool structured = false;
    bool spareFlag = false;

    // State of this run.
    std::string fileName;
    std::int64_t fileSize = 0;
    bool loading = false;
    bool modified = false;
    bool removed = false;
    bool damaged = false;
    std::string damageDetail; // where and why the last read found the file damaged
    // The first save of a damaged book keeps its file beside it; this names that copy until the
    // shell has told the user and cleared it.
    std::string keptDamagedCopy;
    bool damagedFileKept = false;
    std::int32_t idBase = 0;

    // Entries
    int entryCount() const { return static_cast<int>(m_entries.size()); }
    Entry *entryAt(int index) const
    {
        return index >= 0 && index < entryCount() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
    }
    const std::vector<std::unique_ptr<Entry>> &entries() const { return m_entries; }
    // Appends and marks the book modified. Refuses a 65,536th entry, so that the identifier
    // ranges of two books never overlap.
    Status addEntry(std::unique_ptr<Entry> entry);
    // A new entry of the book's class (StructEntry for a structured book), not yet appended.
    std::unique_ptr<Entry> makeEntry() const;

    // Files
    Status load();
    Status readFromFile(const std::string &path);
    // The same from the bytes of a whole book file; a fault only flags the book damaged.
    void readFromBytes(std::string_view bytes);
    // Writes through a temporary file in the same folder, so the old file survives any failure.
    Status writeToFile(const std::string &path);
    Status save() { return writeToFile(fileName); }
    void clear();
    // Copies another book into this empty one as a plain book (used for publishing).
    void assign(const Book &source);

    // Changes
    void setName(std::string text);
    void setCategory(std::string text);
    void setSymbol(std::int32_t number);
    void setStructured(bool flag);
    void markModified();
    void invalidateTerms();
    // Deletes the entry and, in a structured book, its whole subtree; does not mark modified.
    void deleteEntry(Entry *entry);

    bool canExport() const { return mayExport || authorCopy; }
    bool canChange() const { return mayChange || authorCopy; }
    bool canCopy() const { return mayCopy || authorCopy; }
    bool canUpdate() const { return !updateUrl.empty() && !authorCopy && !removed; }

    // Identifiers
    EntryID idOfIndex(int index) const { return index + idBase + 1; }
    // Any id, however far outside the book, gives an index (clamped to -1 below the book).
    int indexOfId(EntryID id) const
    {
        const std::int64_t index = std::int64_t{id} - idBase - 1;
        return index < -1 ? -1 : (index > kMaxEntriesPerBook ? kMaxEntriesPerBook : static_cast<int>(index));
    }
    EntryID idOfEntry(const Entry *entry) const; // 0 when the entry is not in this book
    Entry *entryById(EntryID id) const { return entryAt(indexOfId(id)); }
    int savedIndexOfId(EntryID id) const;
    std::string versionText() const;

    // Terms
    void indexRange(int from, int to);
    EntryID findTerm(std::string_view upperKey) const;
    const TermTable &terms() const { return m_terms; }
    // Changes with every change of the term table and is never the same for two tables, so a
    // lookup cache built from the books can tell that it is stale.
    std::uint64_t termsStamp() const { return m_termsStamp; }

private:
    static std::uint64_t nextTermsStamp();
    Status readFrom(ByteSource &source, const std::string &path);

    std::vector<std::unique_ptr<Entry>> m_entries;
    TermTable m_terms;
    std::uint64_t m_termsStamp = nextTermsStamp();
};

} // namespace kiv::core
