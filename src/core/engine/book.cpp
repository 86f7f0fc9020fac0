/*
 * Keeps a book's entries and its term table in step. The table maps an upper-cased title to
 * index+1 of the last live entry with that title. m_sharedTerms keeps the sorted positions when
 * several entries share a title, so removing one can hand the key on. m_indexedCount marks how far
 * indexRange has run: changes at positions below it update the table in place, while later
 * positions wait for the indexer. Title stamps, m_newTitles and m_revision let caches notice
 * changes. While `loading` is set, addEntry skips all per-title work.
 */
#include "book.h"

#include "asciicase.h"
#include "version.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <vector>

namespace kiv::core {

Status Book::addEntry(std::unique_ptr<Entry> entry)
{
    // On refusal the entry is not taken and is destroyed with the argument.
    if (entryCount() >= kMaxEntriesPerBook)
        return Status::failure("Das Buch \"" + name + "\" kann nicht mehr als 65535 Eintr\xE4" "ge aufnehmen.");
    m_entries.push_back(std::move(entry));
    const Entry &added = *m_entries.back();
    if (loading) {
        // Whole books are read or filled here: the indexer takes the titles in its slices.
        m_titlesStamp = nextTermsStamp();
        m_newTitles.clear();
    } else {
        noteNewTitle(added.title);
        // The new entry enters the table only when every earlier entry is indexed, so the indexed
        // part stays one run from position 0. Example: 10 entries indexed, the 11th is added at
        // position 10 and the count becomes 11.
        if (m_indexedCount == entryCount() - 1) {
            // A deleted entry still advances the indexed count but never enters the table.
            if (!added.deleted)
                addTerm(entryCount() - 1, added.title);
            m_indexedCount = entryCount();
        }
    }
    markModified();
    return {};
}

std::unique_ptr<Entry> Book::makeEntry() const
{
    if (structured)
        return std::make_unique<StructEntry>();
    return std::make_unique<Entry>();
}

Status Book::load()
{
    structured = false;
    spareFlag = false;
    // Set during the read so that each appended entry skips term work.
    loading = true;
    loadedFrom = FileIdentity{};
    Status status;
    std::error_code ec;
    // With no file name or no file, the book stays empty and the status is success; the error_code
    // keeps exists() from throwing.
    if (!fileName.empty() && std::filesystem::exists(fileName, ec))
        status = readFromFile(fileName);
    loading = false;
    // A fresh read does not count as a change.
    modified = false;
    return status;
}

std::uint64_t Book::nextTermsStamp()
{
    // One counter shared by all books and threads, so no two stamps are ever equal.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

void Book::clear()
{
    emptyTerms();
    m_titlesStamp = nextTermsStamp();
    m_newTitles.clear();
    while (!m_entries.empty())
        m_entries.pop_back();
}

void Book::emptyTerms()
{
    m_terms.clear();
    m_sharedTerms.clear();
    m_indexedCount = 0;
    m_termsStamp = nextTermsStamp();
}

void Book::noteNewTitle(const std::string &title)
{
    // A cache that has fallen this far behind is better rebuilt than fed one title at a time.
    constexpr std::size_t kMaxNewTitles = 4096;
    // After 4096 noted titles, the next one renews the stamp and empties the list instead of
    // growing it.
    if (m_newTitles.size() >= kMaxNewTitles) {
        m_titlesStamp = nextTermsStamp();
        m_newTitles.clear();
        return;
    }
    m_newTitles.push_back(title);
}

void Book::addTerm(int index, std::string_view title)
{
    // Only ASCII letters are folded, so titles differing in the case of an umlaut are different
    // keys.
    const std::string key = upperAscii(title);
    if (key.empty())
        return;
    // Values are index+1, so a stored 0 means no entry holds the key.
    const std::int32_t value = index + 1;
    const std::int32_t old = m_terms.find(key);
    if (old == value)
        return;
    if (old == 0) {
        m_terms.add(key, value);
        return;
    }
    // The first shared holder is seeded from the table; positions stay sorted, and the table
    // points to the largest. Example: "ROM" at 3, then added at 7, gives {3,7} and value 8; adding
    // 1 gives {1,3,7} and leaves 8.
    std::vector<int> &holders = m_sharedTerms[key];
    if (holders.empty())
        holders.push_back(old - 1);
    const auto at = std::lower_bound(holders.begin(), holders.end(), index);
    if (at == holders.end() || *at != index)
        holders.insert(at, index);
    m_terms.add(key, holders.back() + 1);
}

void Book::removeTerm(int index, std::string_view title)
{
    const std::string key = upperAscii(title);
    if (key.empty())
        return;
    const auto shared = m_sharedTerms.find(key);
    if (shared == m_sharedTerms.end()) {
        // The key is cleared, by storing 0, only when it still names this entry.
        if (m_terms.find(key) == index + 1)
            m_terms.add(key, 0);
        return;
    }
    std::vector<int> &holders = shared->second;
    const auto at = std::lower_bound(holders.begin(), holders.end(), index);
    if (at == holders.end() || *at != index)
        return;
    holders.erase(at);
    // Example: holders {3,7}, and 7 is removed: {3} remains, the table gets 4, and the list is
    // dropped because one holder needs only the table.
    m_terms.add(key, holders.empty() ? 0 : holders.back() + 1);
    if (holders.size() <= 1)
        m_sharedTerms.erase(shared);
}

void Book::setEntryTitle(int index, std::string title)
{
    // The revision advances even when the index is invalid or the title is unchanged.
    ++m_revision;
    Entry *entry = entryAt(index);
    if (!entry || entry->title == title)
        return;
    if (!entry->deleted)
        removeTerm(index, entry->title);
    entry->title = std::move(title);
    // Deleted entries are never in the table; positions past the indexed part are left to the
    // indexer.
    if (!entry->deleted && index < m_indexedCount)
        addTerm(index, entry->title);
    noteNewTitle(entry->title);
}

void Book::restoreEntries(const std::vector<int> &positions)
{
    ++m_revision;
    for (const int index : positions) {
        Entry *entry = entryAt(index);
        if (!entry || !entry->deleted)
            continue;
        entry->deleted = false;
        // Only positions inside the indexed part re-enter the table; the others are covered when
        // the indexer reaches them.
        if (index < m_indexedCount)
            addTerm(index, entry->title);
    }
}

void Book::assign(const Book &source)
{
    idBase = source.idBase;
    name = source.name;
    category = source.category;
    fileName = source.fileName;
    symbol = source.symbol;
    version = source.version;
    publishTarget = source.publishTarget;
    updateUrl = source.updateUrl;
    mayExport = source.mayExport;
    mayChange = source.mayChange;
    mayCopy = source.mayCopy;
    authorCopy = source.authorCopy;
    linkIntra = source.linkIntra;
    linkOut = source.linkOut;
    linkIn = source.linkIn;
    // With `loading` set, each addEntry only renews the title stamp. The copies are plain Entry
    // objects, and `structured` is not copied.
    loading = true;
    for (const auto &from : source.m_entries) {
        auto copy = std::make_unique<Entry>();
        copy->assign(*from);
        // Both books are bound by the same limit, so the copy always fits.
        (void)addEntry(std::move(copy));
    }
    // The source's revision advances and its modified flag is set as well.
    const_cast<Book &>(source).markModified();
    loading = false;
}

void Book::setName(std::string text)
{
    name = std::move(text);
    // Unlike markModified, the header setters leave the revision unchanged.
    modified = true;
}

void Book::setCategory(std::string text)
{
    category = std::move(text);
    modified = true;
}

void Book::setSymbol(std::int32_t number)
{
    symbol = number;
    modified = true;
}

void Book::setStructured(bool flag)
{
    if (flag == structured)
        return;
    structured = flag;
    markModified();
}

void Book::markModified()
{
    modified = true;
    ++m_revision;
}

void Book::invalidateTerms()
{
    if (!loading)
        emptyTerms();
}

std::vector<int> Book::deleteEntry(Entry *entry)
{
    ++m_revision;
    std::vector<int> deleted;
    // A null entry or one from another book gives id 0 and an empty result.
    const EntryID id = entry ? idOfEntry(entry) : 0;
    if (id == 0 || entry->deleted)
        return deleted;
    const auto take = [&](int index) {
        Entry &e = *m_entries[static_cast<size_t>(index)];
        // Entries already deleted are skipped, so they are neither listed nor removed from the
        // table twice.
        if (e.deleted)
            return;
        removeTerm(index, e.title);
        e.deleted = true;
        deleted.push_back(index);
    };
    take(indexOfId(id));
    if (!structured)
        return deleted;
    // Children by parent id, built once; each entry is visited once, so a parent cycle in a
    // damaged book cannot loop forever.
    std::vector<std::vector<int>> children(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const StructEntry *s = asStruct(*m_entries[i]);
        if (!s || s->parent == 0)
            continue;
        const int p = indexOfId(s->parent);
        // indexOfId clamps, so this check drops parent ids outside the book.
        if (p >= 0 && p < entryCount())
            children[static_cast<size_t>(p)].push_back(static_cast<int>(i));
    }
    std::vector<bool> seen(m_entries.size(), false);
    std::vector<int> work{indexOfId(id)};
    seen[static_cast<size_t>(work.back())] = true;
    while (!work.empty()) {
        const int index = work.back();
        work.pop_back();
        for (int child : children[static_cast<size_t>(index)]) {
            if (seen[static_cast<size_t>(child)])
                continue;
            seen[static_cast<size_t>(child)] = true;
            take(child);
            work.push_back(child);
        }
    }
    return deleted;
}

EntryID Book::idOfEntry(const Entry *entry) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].get() == entry)
            return idOfIndex(static_cast<int>(i));
    return 0;
}

int Book::savedIndexOfId(EntryID id) const
{
    const int index = indexOfId(id);
    int deletedBefore = 0;
    // Example: index 5 with the entries at 1 and 3 deleted gives 3. The loop stops at entryCount
    // for a clamped index.
    for (int i = 0; i < index && i < entryCount(); ++i)
        if (m_entries[static_cast<size_t>(i)]->deleted)
            ++deletedBefore;
    return index - deletedBefore;
}

Book::SavedIndexMap::SavedIndexMap(const Book &book) : m_book(book)
{
    m_deletedBefore.reserve(book.m_entries.size() + 1);
    int deleted = 0;
    for (const auto &e : book.m_entries) {
        // Example: deleted flags [no, yes, no] give {0,0,1,1}.
        m_deletedBefore.push_back(deleted);
        if (e->deleted)
            ++deleted;
    }
    m_deletedBefore.push_back(deleted);
}

int Book::SavedIndexMap::operator()(EntryID id) const
{
    const int index = m_book.indexOfId(id);
    // An index of 0 or -1 has nothing deleted before it and is returned as it is.
    if (index <= 0)
        return index;
    // Indexes past the end, such as a clamped one, use the final count.
    const int counted = index < static_cast<int>(m_deletedBefore.size()) ? index : static_cast<int>(m_deletedBefore.size()) - 1;
    return index - m_deletedBefore[static_cast<size_t>(counted)];
}

std::string Book::versionText() const { return versionToText(version); }

void Book::indexRange(int from, int to)
{
    // A range starting at 0 or below rebuilds the whole table.
    if (from <= 0) {
        from = 0;
        emptyTerms();
    }
    const int last = to < entryCount() - 1 ? to : entryCount() - 1;
    for (int i = from; i <= last; ++i) {
        const Entry &e = *m_entries[static_cast<size_t>(i)];
        if (!e.deleted)
            addTerm(i, e.title);
    }
    // Only a range that joins the indexed part extends it; changes are kept in place there.
    if (from <= m_indexedCount && last + 1 > m_indexedCount)
        m_indexedCount = last + 1;
}

EntryID Book::findTerm(std::string_view upperKey) const
{
    const std::int32_t v = m_terms.find(upperKey);
    // A stored v names position v-1, so idBase + v equals idOfIndex(v-1); 0 means not found.
    return v >= 1 ? idBase + v : 0;
}

} // namespace kiv::core
