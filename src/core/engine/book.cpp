#include "book.h"

#include "asciicase.h"
#include "version.h"

#include <atomic>
#include <filesystem>
#include <vector>

namespace kiv::core {

Status Book::addEntry(std::unique_ptr<Entry> entry)
{
    if (entryCount() >= kMaxEntriesPerBook)
        return Status::failure("Das Buch \"" + name + "\" kann nicht mehr als 65535 Eintr\xE4" "ge aufnehmen.");
    m_entries.push_back(std::move(entry));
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
    loading = true;
    Status status;
    std::error_code ec;
    if (!fileName.empty() && std::filesystem::exists(fileName, ec))
        status = readFromFile(fileName);
    loading = false;
    modified = false;
    return status;
}

std::uint64_t Book::nextTermsStamp()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

void Book::clear()
{
    m_terms.clear();
    m_termsStamp = nextTermsStamp();
    while (!m_entries.empty())
        m_entries.pop_back();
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
    loading = true;
    for (const auto &from : source.m_entries) {
        auto copy = std::make_unique<Entry>();
        copy->assign(*from);
        // Both books are bound by the same limit, so the copy always fits.
        (void)addEntry(std::move(copy));
    }
    const_cast<Book &>(source).markModified();
    loading = false;
}

void Book::setName(std::string text)
{
    name = std::move(text);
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
    invalidateTerms();
}

void Book::invalidateTerms()
{
    if (!loading) {
        m_terms.clear();
        m_termsStamp = nextTermsStamp();
    }
}

void Book::deleteEntry(Entry *entry)
{
    if (!entry)
        return;
    entry->deleted = true;
    if (!structured)
        return;
    // Children by parent id, built once; each entry is visited once, so a parent cycle in a
    // damaged book cannot loop forever.
    std::vector<std::vector<int>> children(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const StructEntry *s = asStruct(*m_entries[i]);
        if (!s || s->parent == 0)
            continue;
        const int p = indexOfId(s->parent);
        if (p >= 0 && p < entryCount())
            children[static_cast<size_t>(p)].push_back(static_cast<int>(i));
    }
    const EntryID id = idOfEntry(entry);
    if (id == 0)
        return;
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
            m_entries[static_cast<size_t>(child)]->deleted = true;
            work.push_back(child);
        }
    }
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
        m_deletedBefore.push_back(deleted);
        if (e->deleted)
            ++deleted;
    }
    m_deletedBefore.push_back(deleted);
}

int Book::SavedIndexMap::operator()(EntryID id) const
{
    const int index = m_book.indexOfId(id);
    if (index <= 0)
        return index;
    const int counted = index < static_cast<int>(m_deletedBefore.size()) ? index : static_cast<int>(m_deletedBefore.size()) - 1;
    return index - m_deletedBefore[static_cast<size_t>(counted)];
}

std::string Book::versionText() const { return versionToText(version); }

void Book::indexRange(int from, int to)
{
    if (from == 0)
        m_terms.clear();
    m_termsStamp = nextTermsStamp();
    const int last = to < entryCount() - 1 ? to : entryCount() - 1;
    for (int i = from < 0 ? 0 : from; i <= last; ++i) {
        const Entry &e = *m_entries[static_cast<size_t>(i)];
        if (!e.deleted)
            m_terms.add(upperAscii(e.title), i + 1);
    }
}

EntryID Book::findTerm(std::string_view upperKey) const
{
    const std::int32_t v = m_terms.find(upperKey);
    return v >= 1 ? idBase + v : 0;
}

} // namespace kiv::core
