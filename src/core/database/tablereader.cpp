/*
 * Reads one table through the DatabaseClient as rows of field text, fetching kBatchRows rows at a
 * time. start() must come first: it reads the table info, drops the columns past kMaxImportColumns
 * and opens the cursor. next() then hands out rows from m_batch and calls refill() when the batch
 * is used up. m_started and m_atEnd together tell whether the cursor is still open, so cancel()
 * and the destructor close it only then. Each value becomes text through formatDbValue, with the
 * caller's format applied only to numeric columns.
 */
#include "core/database/tablereader.h"

#include "core/database/valueformat.h"

#include <algorithm>

namespace kiv::core {
namespace {

// Rows per request to the reader: large enough that the pipe is not the bottleneck, small
// enough that a cancel or a progress step is never far away.
constexpr std::size_t kBatchRows = 256;

} // namespace

std::string columnLimitMessage(std::size_t columnCount)
{
    return "Die Tabelle hat " + std::to_string(columnCount) + " Spalten; nur die ersten " +
           std::to_string(kMaxImportColumns) + " werden als Felder \xFC" "bernommen.";
}

TableReader::TableReader(DatabaseClient &client, std::string table, Options options)
    : m_client(client), m_table(std::move(table)), m_options(std::move(options))
{
}

TableReader::~TableReader()
{
    // The cursor is open only after a successful start() and before a fetch reported the end or a
    // failure, or cancel() closed it.
    if (m_started && !m_atEnd)
        m_client.closeCursor();
}

Status TableReader::start()
{
    m_status = m_client.tableInfo(m_table, m_info);
    if (m_status) {
        // Example: a table of 130 columns keeps the first 100 as fields and reports 30 left out;
        // openCursor is asked for the same limit, so rows never carry more values than columns.
        if (m_info.columns.size() > kMaxImportColumns) {
            m_columnsLeftOut = m_info.columns.size() - kMaxImportColumns;
            m_info.columns.resize(kMaxImportColumns);
        }
        m_status = m_client.openCursor(m_table, kMaxImportColumns);
    }
    // A failed start leaves m_atEnd true, so refill() fetches nothing and the destructor does not
    // close a cursor that was never opened.
    m_started = m_status.ok();
    m_atEnd = !m_started;
    return m_status;
}

std::uint64_t TableReader::total() const
{
    // Example: a row limit of 31 on a table of 1000 rows gives 31; an unknown count of 0 stays 0.
    if (m_options.rowLimit > 0)
        return std::min(m_info.rowCount, m_options.rowLimit);
    return m_info.rowCount;
}

bool TableReader::refill()
{
    m_batch.clear();
    m_batchPos = 0;
    if (m_atEnd)
        return false;
    std::size_t want = kBatchRows;
    if (m_options.rowLimit > 0) {
        // next() checks m_position against the limit before it calls refill(), so this never
        // underflows; with limit 31 and 0 rows read, only 31 rows are requested.
        const std::uint64_t left = m_options.rowLimit - m_position;
        want = static_cast<std::size_t>(std::min<std::uint64_t>(want, left));
    }
    bool atEnd = true;
    m_status = m_client.fetch(want, m_batch, atEnd);
    if (!m_status) {
        m_batch.clear();
        m_atEnd = true;
        // The client's cancel is told apart by its message alone, so that TableRecordSource ends
        // quietly instead of reporting a failure.
        if (m_status.message() == DatabaseClient::kCancelledMessage)
            m_cancelled = true;
        return false;
    }
    m_atEnd = atEnd;
    // A successful fetch that returns no rows also ends the read, even when the client has not yet
    // reported the end.
    return !m_batch.empty();
}

bool TableReader::next(std::vector<std::string> &fields)
{
    // The limit is checked before any refill, so no fetch asks for rows past it.
    if (!m_started || m_cancelled || (m_options.rowLimit > 0 && m_position >= m_options.rowLimit))
        return false;
    if (m_batchPos >= m_batch.size() && !refill())
        return false;
    const DbRow &row = m_batch[m_batchPos++];
    const std::size_t n = m_info.columns.size();
    fields.resize(n);
    // A static empty string lets `format` be a reference that stays valid for the whole loop.
    static const std::string noFormat;
    for (std::size_t i = 0; i < n; ++i) {
        // A row shorter than the column list gives a default-constructed value for each missing
        // column.
        const DbValue &value = i < row.size() ? row[i] : DbValue{};
        const std::string &format =
            m_info.columns[i].numeric && i < m_options.formats.size() ? m_options.formats[i] : noFormat;
        fields[i] = formatDbValue(value, format, m_options.separators);
    }
    // Counted after the row is built, so position() is 1 once the first row has been returned.
    ++m_position;
    return true;
}

void TableReader::cancel()
{
    // A second cancel changes nothing and keeps the first status.
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_started && !m_atEnd)
        m_client.closeCursor();
    // Setting the end after closing keeps the destructor from closing the cursor a second time.
    m_atEnd = true;
    m_batch.clear();
    m_status = Status::failure(DatabaseClient::kCancelledMessage);
}

} // namespace kiv::core
