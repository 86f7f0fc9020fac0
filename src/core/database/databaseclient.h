#pragma once

#include "core/database/dbvalue.h"
#include "core/engine/status.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kiv::core {

// Reads one database file through the reader process kiv-dbreader, so that a damaged file that
// makes the database library hang or crash costs an error message and never the program. The
// process starts with open() and ends with close() or the destructor. Every call has a time
// limit; a process that dies or overruns it is ended and the call fails with "Die Datenbank
// kann nicht gelesen werden: ...". The next call starts a fresh process on the same file.
class DatabaseClient {
public:
    // The reader beside the running executable.
    DatabaseClient();
    explicit DatabaseClient(std::string readerPath);
    ~DatabaseClient();
    DatabaseClient(const DatabaseClient &) = delete;
    DatabaseClient &operator=(const DatabaseClient &) = delete;

    static std::string readerBesideExecutable();
    bool readerAvailable() const;

    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // Asked every few milliseconds while waiting for the reader; true ends the call, and the
    // process, at once (the call fails with kCancelledMessage).
    void setCancelCheck(std::function<bool()> check) { m_cancelCheck = std::move(check); }

    Status open(const std::string &path);
    bool isOpen() const { return m_opened; }
    void close();

    // User tables and queries (views) in the database's own order, "~" names included.
    Status tables(std::vector<DbTable> &out);
    Status tableInfo(const std::string &table, DbTableInfo &out);

    // One table read at a time: openCursor, then fetch batches until `atEnd`. Values beyond
    // `columnLimit` columns are not sent.
    Status openCursor(const std::string &table, std::size_t columnLimit);
    Status fetch(std::size_t maxRows, std::vector<DbRow> &rows, bool &atEnd);
    void closeCursor();

    static const char *const kProviderMissingMessage;
    static const char *const kCancelledMessage;

private:
    Status ensureRunning();
    Status roundTrip(const std::string &request, std::string &reply);
    Status readerFailed(const std::string &detail);
    void stopProcess();

    std::string m_readerPath;
    std::string m_path;
    std::chrono::milliseconds m_timeLimit{15000};
    std::function<bool()> m_cancelCheck;
    pid_t m_pid = -1;
    int m_socket = -1;
    bool m_opened = false;
    bool m_cursorOpen = false;
};

} // namespace kiv::core
