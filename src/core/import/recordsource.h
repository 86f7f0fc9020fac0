#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

// Where the import takes its records from: a text file or a database table. Each record comes as
// a list of field values in Windows-1252; the composition of entries does not care which it was.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The next record's field values; false at the end. A read failure throws std::runtime_error
    // (or a subclass) whose message is German Windows-1252 text naming the source.
    virtual bool next(std::vector<std::string> &fields) = 0;
    // Progress in the source's own unit (bytes for a file, rows for a table).
    virtual std::uint64_t position() const = 0;
    virtual std::uint64_t total() const = 0;
};

} // namespace kiv::core
