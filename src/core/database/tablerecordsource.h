#pragma once

#include "core/database/tablereader.h"
#include "core/import/importmapping.h"
#include "core/import/recordsource.h"

#include <cstddef>

namespace kiv::core {

// A table's rows as the import's records. A read that fails ends the import with the reader's
// message; a cancelled read just ends it, because the one who cancelled knows why.
class TableRecordSource : public RecordSource {
public:
    explicit TableRecordSource(TableReader &reader) : m_reader(reader) {}

    bool next(std::vector<std::string> &fields) override;
    std::uint64_t position() const override { return m_reader.position(); }
    std::uint64_t total() const override { return m_reader.total(); }

private:
    TableReader &m_reader;
};

// The mapping a freshly chosen table starts with: its first column to the title, its second to
// the text, every other column discarded.
ImportMapping tableMapping(std::size_t columnCount);

} // namespace kiv::core
