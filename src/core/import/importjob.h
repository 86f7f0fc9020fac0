#pragma once

#include "importmapping.h"
#include "recordsource.h"

#include "core/engine/entry.h"
#include "core/engine/status.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kiv::core {

class Book;

enum class ImportMode { NewBook, Add, Replace };

// One import run. Records are read in portions, so that a window can stay responsive between
// them, and the entries are collected apart from the target book: the book changes only in
// commit(), which makes keeping or dropping a cancelled run a clean choice.
class ImportJob {
public:
    // `capacity`: how many entries the target book can still take; `structured`: entries are made
    // of the structured book's class (they stay at its top level).
    ImportJob(RecordSource &source, ImportMapping mapping, int capacity, bool structured = false);

    // Handles up to `maxRecords` records; false once the source is exhausted or has failed.
    bool step(std::size_t maxRecords);
    void runToEnd();
    bool finished() const { return m_finished; }

    std::uint64_t position() const { return m_source.position(); }
    std::uint64_t total() const { return m_source.total(); }
    int entryCount() const { return m_taken; }
    std::uint64_t recordsRead() const { return m_recordsRead; }
    // Records the conditions took that found no room in the book any more.
    std::uint64_t recordsLeftOut() const { return m_leftOut; }
    // The read failure that ended the run early, if one did.
    const Status &readStatus() const { return m_readStatus; }

    // Puts the collected entries into the book: in replace mode the old entries are deleted
    // first, and in new-book mode a book that received entries is named "importiertes Buch" in
    // the category "Import". The book is marked modified; nothing is written to disk.
    void commit(Book &book, ImportMode mode);

    // German lines about what did not go as planned (left-out records, a read failure); empty
    // when everything came in.
    std::string report() const;

private:
    RecordSource &m_source;
    ImportMapping m_mapping;
    int m_capacity;
    bool m_structured;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::string> m_fields;
    int m_taken = 0;
    std::uint64_t m_recordsRead = 0;
    std::uint64_t m_leftOut = 0;
    Status m_readStatus;
    bool m_finished = false;
};

inline constexpr const char *kImportedBookName = "importiertes Buch";
inline constexpr const char *kImportCategory = "Import";

} // namespace kiv::core
