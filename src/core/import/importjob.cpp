/*
 * Runs an import in portions. step() pulls records from the RecordSource into one reused field
 * vector, drops those the mapping's conditions reject, and builds entries in a private list until
 * the capacity is used up. commit() later moves that list into a Book in one go. report() turns
 * the left-out count and any read failure into German text.
 */
#include "importjob.h"

#include "core/engine/book.h"
#include "core/engine/entryid.h"

#include <exception>

namespace kiv::core {

// A negative capacity counts as 0, so every accepted record is then only counted as left out.
ImportJob::ImportJob(RecordSource &source, ImportMapping mapping, int capacity, bool structured)
    : m_source(source), m_mapping(std::move(mapping)), m_capacity(capacity < 0 ? 0 : capacity),
      m_structured(structured)
{
}

bool ImportJob::step(std::size_t maxRecords)
{
    for (std::size_t i = 0; i < maxRecords && !m_finished; ++i) {
        try {
            // An exception from the source ends the run like an exhausted source, but its message
            // is kept for report(). The entries built so far stay.
            if (!m_source.next(m_fields)) {
                m_finished = true;
                break;
            }
        } catch (const std::exception &e) {
            m_readStatus = Status::failure(e.what());
            m_finished = true;
            break;
        }
        // The read count includes records that the conditions reject.
        ++m_recordsRead;
        if (!m_mapping.accepts(m_fields))
            continue;
        // A full book keeps what came in; the rest is only counted, to say how much is missing.
        if (entryCount() >= m_capacity) {
            ++m_leftOut;
            continue;
        }
        // `m_structured` chooses StructEntry over Entry for every entry of the run.
        std::unique_ptr<Entry> entry = m_structured ? std::make_unique<StructEntry>() : std::make_unique<Entry>();
        m_mapping.compose(m_fields, *entry);
        m_entries.push_back(std::move(entry));
        ++m_taken;
    }
    return !m_finished;
}

void ImportJob::runToEnd()
{
    // Portions of 4096 records, repeated until step() reports the end.
    while (step(4096)) {
    }
}

void ImportJob::commit(Book &book, ImportMode mode)
{
    // Existing entries are only flagged as deleted, and this happens before anything is appended,
    // so the new entries are not flagged.
    if (mode == ImportMode::Replace)
        for (const auto &entry : book.entries())
            entry->deleted = true;
    // Appending must not empty the term table once per entry.
    const bool wasLoading = book.loading;
    book.loading = true;
    for (auto &entry : m_entries)
        (void)book.addEntry(std::move(entry)); // the capacity was checked while reading
    // The list now holds moved-from pointers; clearing it means a second commit() adds nothing.
    m_entries.clear();
    book.loading = wasLoading;
    book.markModified();
    // A new book is named only when it holds entries afterwards.
    if (mode == ImportMode::NewBook && book.entryCount() > 0) {
        book.setName(kImportedBookName);
        book.setCategory(kImportCategory);
    }
}

std::string ImportJob::report() const
{
    std::string text;
    if (m_leftOut > 0)
        text += "Ein Buch kann h\xF6" "chstens " + std::to_string(kMaxEntriesPerBook) + " Eintr\xE4" "ge aufnehmen. " +
                std::to_string(m_leftOut) + (m_leftOut == 1 ? " Datensatz wurde" : " Datens\xE4tze wurden") +
                " nicht importiert.";
    // A failed Status tests false, so this part appears only after a read failure.
    if (!m_readStatus) {
        if (!text.empty())
            text += "\n";
        text += m_readStatus.message() + "\nDie bis dahin gelesenen " + std::to_string(m_taken) +
                " Eintr\xE4ge bleiben erhalten.";
    }
    return text;
}

} // namespace kiv::core
