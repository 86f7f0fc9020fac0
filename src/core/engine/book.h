#pragma once

#include "entry.h"
#include "entryid.h"
#include "fileidentity.h"
#include "status.h"
#include "termtable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kiv::core {

class ByteSource;

// A book: header fields, state flags, the entry list in file order and the term table.
// Every change to the entries goes through markModified(). The term table is kept current in
// place: titles change through setEntryTitle, entries go and come back through deleteEntry and
// restoreEntries, and appended entries are added, so links never vanish while the user works.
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
    // The file the entries were last read from, as it was then; unknown when none was read.
    FileIdentity loadedFrom;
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
    // Sets `modified`; the term table stays as it is, since every change keeps it current.
    void markModified();
    // Empties the term table (unless loading) for the idle indexer to fill again; for changes
    // made past the operations below.
    void invalidateTerms();
    // Deletes the entry and, in a structured book, its whole subtree; does not mark modified.
    // Returns the positions it deleted (entries deleted before are left out), the entry first.
    std::vector<int> deleteEntry(Entry *entry);
    // Brings entries deleted by deleteEntry back; does not mark modified.
    void restoreEntries(const std::vector<int> &positions);
    // Changes the title of the entry at `index`, keeping the term table current; does not mark
    // modified.
    void setEntryTitle(int index, std::string title);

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
    // savedIndexOfId for many ids at once: counts the deleted entries in one pass, so a save
    // maps every parent in linear time.
    class SavedIndexMap {
    public:
        explicit SavedIndexMap(const Book &book);
        int operator()(EntryID id) const;

    private:
        const Book &m_book;
        std::vector<int> m_deletedBefore; // entry i: deleted entries at 0..i-1; one past the end too
    };
    std::string versionText() const;

    // Terms
    // Adds the titles of the entries at positions from..to; from 0 empties the table first.
    void indexRange(int from, int to);
    // The term table holds the titles of the entries before this position (the idle indexer has
    // been there); entries after it are left to the indexer.
    int indexedCount() const { return m_indexedCount; }
    EntryID findTerm(std::string_view upperKey) const;
    const TermTable &terms() const { return m_terms; }
    // Changes whenever the term table is emptied, and is never the same for two tables.
    std::uint64_t termsStamp() const { return m_termsStamp; }
    // For a lookup cache over the titles of the library: the stamp changes whenever titles
    // changed in a way the list below does not tell (loading, clearing, too many changes);
    // until then newTitles() lists, oldest first, every title the entries were given since.
    std::uint64_t titlesStamp() const { return m_titlesStamp; }
    const std::vector<std::string> &newTitles() const { return m_newTitles; }
    // Counts the changes made through markModified and the entry operations above, so that a
    // cache over the entries' texts can tell it is stale without reading them.
    std::uint64_t revision() const { return m_revision; }

private:
    static std::uint64_t nextTermsStamp();
    void emptyTerms();
    void noteNewTitle(const std::string &title);
    // The table's value for a key names the last of the live entries with that title.
    void addTerm(int index, std::string_view title);
    void removeTerm(int index, std::string_view title);
    Status readFrom(ByteSource &source, const std::string &path);

    std::vector<std::unique_ptr<Entry>> m_entries;
    TermTable m_terms;
    std::uint64_t m_termsStamp = nextTermsStamp();
    int m_indexedCount = 0;
    // Upper-cased titles that several indexed entries share, with their positions in order; a
    // title held by one entry is only in the table.
    std::unordered_map<std::string, std::vector<int>> m_sharedTerms;
    std::uint64_t m_titlesStamp = nextTermsStamp();
    std::vector<std::string> m_newTitles;
    std::uint64_t m_revision = 0;
};

} // namespace kiv::core
