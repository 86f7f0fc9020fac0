#pragma once

#include "core/database/databaseclient.h"
#include "core/database/dbvalue.h"
#include "core/database/numberformat.h"
#include "core/engine/status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

// At most this many columns of a table become fields of an import.
constexpr std::size_t kMaxImportColumns = 100;

// "Die Tabelle hat N Spalten; ..." for a table cut to kMaxImportColumns.
std::string columnLimitMessage(std::size_t columnCount);

// The rows of one table as import records: each value as its field text after the column's
// number format. next(), position() and total() are all an import needs from a record source.
class TableReader {
public:
    struct Options {
        std::vector<std::string> formats; // per column, from 0; empty: the value's plain text
        NumberSeparators separators;
        std::uint64_t rowLimit = 0; // 0: every row; the preview asks for 31
    };

    TableReader(DatabaseClient &client, std::string table, Options options);
    ~TableReader();
    TableReader(const TableReader &) = delete;
    TableReader &operator=(const TableReader &) = delete;

    // Reads the columns and starts the read. On failure next() delivers nothing.
    Status start();

    // The next row's field texts (one per column kept); false at the end, on a failure (see
    // status()) and after cancel().
    bool next(std::vector<std::string> &fields);
    // The number of the row next() gave last, from 1; 0 before the first.
    std::uint64_t position() const { return m_position; }
    // The table's row count as the database tells it (at most the row limit); 0 when unknown.
    std::uint64_t total() const;

    // Ends the read; next() then returns false and status() tells that it was cancelled.
    void cancel();

    const Status &status() const { return m_status; }
    // The columns that became fields (at most kMaxImportColumns) and how many were left out.
    const std::vector<DbColumn> &columns() const { return m_info.columns; }
    std::size_t columnsLeftOut() const { return m_columnsLeftOut; }
    bool cancelled() const { return m_cancelled; }

private:
    bool refill();

    DatabaseClient &m_client;
    std::string m_table;
    Options m_options;
    DbTableInfo m_info;
    std::size_t m_columnsLeftOut = 0;
    std::vector<DbRow> m_batch;
    std::size_t m_batchPos = 0;
    std::uint64_t m_position = 0;
    Status m_status;
    bool m_started = false;
    bool m_atEnd = true;
    bool m_cancelled = false;
};

} // namespace kiv::core
