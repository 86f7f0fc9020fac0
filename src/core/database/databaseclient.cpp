/*
 * Runs database reads in a separate reader process and talks to it over a Unix socket pair with
 * dbwire messages. ensureRunning starts the process on demand. Every query goes through roundTrip,
 * which sends one framed request and then waits for exactly one framed reply, within the time
 * limit and the cancel check. Transport failures, timeouts and malformed replies go through
 * readerFailed, which kills and reaps the process but leaves m_opened and m_path set, so the next
 * call's ensureRunning starts a new process and reopens the file. m_cursorOpen belongs to one
 * process and is cleared whenever that process stops.
 */
#include "core/database/databaseclient.h"

#include "core/database/dbprotocol.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kiv::core {

const char *const DatabaseClient::kProviderMissingMessage = "Database Provider not found.";
const char *const DatabaseClient::kCancelledMessage = "Der Lesevorgang wurde abgebrochen.";

namespace {

const char *const kReadErrorPrefix = "Die Datenbank kann nicht gelesen werden: ";

// The file to read holds the reader's file descriptor number in its arguments.
constexpr int kChildSocket = 3;

enum class Wait { Ready, TimedOut, Cancelled, Failed };

// Blocks until fd has data, the deadline passes, the cancel check returns true or poll fails, and
// retries on EINTR. Without a cancel check a single poll covers the whole remaining time. With
// one, the wait is cut into slices of at most 25 ms and the check runs before each slice.
Wait waitReadable(int fd, std::chrono::steady_clock::time_point deadline, const std::function<bool()> &cancel)
{
    for (;;) {
        if (cancel && cancel())
            return Wait::Cancelled;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return Wait::TimedOut;
        // Short slices, so that a cancel request is seen quickly.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, cancel ? 25 : left)));
        if (r > 0)
            return Wait::Ready;
        if (r < 0 && errno != EINTR)
            return Wait::Failed;
    }
}

} // namespace

DatabaseClient::DatabaseClient() : m_readerPath(readerBesideExecutable()) {}

DatabaseClient::DatabaseClient(std::string readerPath) : m_readerPath(std::move(readerPath)) {}

DatabaseClient::~DatabaseClient()
{
    close();
}

// Resolves the Linux link /proc/self/exe to find the executable's directory. If the link cannot be
// read, the bare name is returned; access and execv both take it relative to the current
// directory, since neither searches PATH.
std::string DatabaseClient::readerBesideExecutable()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "kiv-dbreader";
    return (self.parent_path() / "kiv-dbreader").string();
}

// Only checks that the path is executable for the real user. An exec that still fails makes the
// child exit with 127, which the first roundTrip sees as an unexpected end.
bool DatabaseClient::readerAvailable() const
{
    return ::access(m_readerPath.c_str(), X_OK) == 0;
}

// Does nothing while m_pid holds a process. A dead process is noticed only when a roundTrip fails
// and m_pid is cleared.
Status DatabaseClient::ensureRunning()
{
    if (m_pid > 0)
        return {};
    if (!readerAvailable())
        return Status::failure(kProviderMissingMessage);
    int sv[2];
    // SOCK_CLOEXEC keeps both ends out of other programs this process starts. The child's end
    // survives its own exec only through the copies made below, because F_DUPFD and dup2 clear
    // that flag.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return readerFailed("Das Leseprogramm kann nicht gestartet werden.");
    // Everything the child needs is prepared before fork: only async-signal-safe calls after it.
    std::string fdArg = std::to_string(kChildSocket);
    // The reader gets its socket number as its only argument. The strings live in the parent, and
    // the child sees its copy of them after fork.
    char *argv[] = {m_readerPath.data(), fdArg.data(), nullptr};
    // If /dev/null cannot be opened, the child keeps the standard descriptors it inherits.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(sv[0]);
        ::close(sv[1]);
        if (devNull >= 0)
            ::close(devNull);
        return readerFailed("Das Leseprogramm kann nicht gestartet werden.");
    }
    if (pid == 0) {
        // Out of the way first, so that no dup2 below overwrites the other descriptor.
        const int sock = ::fcntl(sv[1], F_DUPFD, 10);
        const int quiet = devNull >= 0 ? ::fcntl(devNull, F_DUPFD, 10) : -1;
        if (quiet >= 0) {
            // Standard input and output carry nothing, and the library's warnings about damaged
            // files are of no use to the user.
            ::dup2(quiet, 0);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
        }
        ::dup2(sock, kChildSocket);
        // Descriptors the program holds (other pipes among them) stay with the program.
        ::close_range(kChildSocket + 1, ~0U, 0);
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    ::close(sv[1]);
    // The parent must drop sv[1]; otherwise its own copy would keep the socket alive, and a dead
    // child would never show as end of file in roundTrip.
    if (devNull >= 0)
        ::close(devNull);
    m_socket = sv[0];
    m_pid = pid;
    // A new process has no cursor, whatever the previous one had open.
    m_cursorOpen = false;
    if (m_opened) {
        // A fresh process after a failure: open the same file again.
        std::string reply;
        // m_opened is true only after a successful open(), so m_path names the file to reopen.
        // open() calls close() first and so never gets here with an old path.
        const Status s = roundTrip(dbwire::Writer(static_cast<std::uint8_t>(dbwire::Request::Open)).str(m_path).framed(),
                                   reply);
        if (!s) {
            stopProcess();
            return s;
        }
    }
    return {};
}

void DatabaseClient::stopProcess()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    // SIGKILL cannot be caught or ignored, so even a reader stuck inside the library ends. waitpid
    // then reaps it, so no zombie remains, and is retried when a signal interrupts it.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    m_cursorOpen = false;
}

// Failures that are neither a cancel nor an Error reply end here: the process is dropped and the
// message gets the common prefix.
Status DatabaseClient::readerFailed(const std::string &detail)
{
    stopProcess();
    return Status::failure(kReadErrorPrefix + detail);
}

// Reads exactly one reply into `reply` without its four-byte length, so reply[0] is the reply
// type. An Error reply is a failure that keeps the process alive, because the reader did answer
// properly.
Status DatabaseClient::roundTrip(const std::string &request, std::string &reply)
{
    if (!dbwire::sendAll(m_socket, request))
        return readerFailed("Das Leseprogramm antwortet nicht mehr.");
    // The limit counts from after the send and covers the whole reply, not each single read.
    const auto deadline = std::chrono::steady_clock::now() + m_timeLimit;
    std::string buffer;
    // need starts at the header size and becomes 4 + length once the header is in. Reads never ask
    // for more than need minus what is buffered, so bytes of any later message stay in the socket.
    // Example: header bytes 05 00 00 00 give length 5 and need 9.
    std::size_t need = 4;
    bool haveLength = false;
    char chunk[65536];
    while (buffer.size() < need) {
        switch (waitReadable(m_socket, deadline, m_cancelCheck)) {
        case Wait::Ready:
            break;
        // A cancel stops the process without the read-error prefix. m_opened stays set, so a later
        // call restarts the reader on the same file.
        case Wait::Cancelled:
            stopProcess();
            return Status::failure(kCancelledMessage);
        case Wait::TimedOut:
            return readerFailed("Das Lesen dauert zu lange und wurde abgebrochen.");
        case Wait::Failed:
            return readerFailed("Das Leseprogramm antwortet nicht mehr.");
        }
        const std::size_t want = std::min(sizeof chunk, need - buffer.size());
        const ssize_t n = ::read(m_socket, chunk, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The process has gone: say how, when it crashed.
            int status = 0;
            pid_t done = 0;
            // Gives the exiting process up to 100 tries of 2 ms to be reaped without blocking, so
            // that a killing signal can be reported.
            for (int i = 0; i < 100 && (done = ::waitpid(m_pid, &status, WNOHANG)) == 0; ++i)
                ::usleep(2000);
            std::string detail = "Das Leseprogramm ist unerwartet beendet worden.";
            // Once the process is reaped, m_pid is cleared so that readerFailed neither signals
            // nor waits for a process that is gone.
            if (done == m_pid) {
                m_pid = -1;
                if (WIFSIGNALED(status))
                    detail = "Das Leseprogramm ist abgest\xFCrzt (Signal " + std::to_string(WTERMSIG(status)) + ").";
            }
            return readerFailed(detail);
        }
        buffer.append(chunk, static_cast<std::size_t>(n));
        if (!haveLength && buffer.size() >= 4) {
            const auto *b = reinterpret_cast<const unsigned char *>(buffer.data());
            const std::uint32_t length = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
            // A zero length cannot hold the type byte. A length beyond kMaxMessage counts as a
            // broken stream, and this is checked before any memory is reserved.
            if (length == 0 || length > dbwire::kMaxMessage)
                return readerFailed("Die Antwort des Leseprogramms ist unbrauchbar.");
            haveLength = true;
            need = 4 + length;
            buffer.reserve(need);
        }
    }
    reply.assign(buffer, 4, std::string::npos);
    // The length was at least one, so reply[0] exists.
    if (static_cast<dbwire::Reply>(reply[0]) == dbwire::Reply::Error) {
        dbwire::Reader r(std::string_view(reply).substr(1));
        return Status::failure(r.str());
    }
    return {};
}

// close() comes first, so ensureRunning starts a fresh process with m_opened false and reopens
// nothing. m_path and m_opened are set only after the reader accepts the path.
Status DatabaseClient::open(const std::string &path)
{
    close();
    if (Status s = ensureRunning(); !s)
        return s;
    std::string reply;
    Status s = roundTrip(dbwire::Writer(static_cast<std::uint8_t>(dbwire::Request::Open)).str(path).framed(), reply);
    if (!s) {
        stopProcess();
        return s;
    }
    m_path = path;
    m_opened = true;
    return {};
}

void DatabaseClient::close()
{
    stopProcess();
    m_opened = false;
    m_path.clear();
}

// Parses a Tables reply: a u32 count, then a name and a query flag for each table. The reply type
// is checked after parsing, and a mismatch or a short reply kills the process; `out` may then
// still hold the tables read so far.
Status DatabaseClient::tables(std::vector<DbTable> &out)
{
    out.clear();
    if (!m_opened)
        return Status::failure(std::string(kReadErrorPrefix) + "Die Datenbank ist nicht ge\xF6" "ffnet.");
    if (Status s = ensureRunning(); !s)
        return s;
    std::string reply;
    if (Status s = roundTrip(dbwire::Writer(static_cast<std::uint8_t>(dbwire::Request::Tables)).framed(), reply); !s)
        return s;
    dbwire::Reader r(std::string_view(reply).substr(1));
    const std::uint32_t n = r.u32();
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        DbTable t;
        t.name = r.str();
        t.query = r.u8() != 0;
        out.push_back(std::move(t));
    }
    if (!r.ok() || static_cast<dbwire::Reply>(reply[0]) != dbwire::Reply::Tables)
        return readerFailed("Die Antwort des Leseprogramms ist unbrauchbar.");
    return {};
}

// Same pattern as tables for a Columns reply: the row count first, then a name, a type name and a
// numeric flag for each column.
Status DatabaseClient::tableInfo(const std::string &table, DbTableInfo &out)
{
    out = {};
    if (!m_opened)
        return Status::failure(std::string(kReadErrorPrefix) + "Die Datenbank ist nicht ge\xF6" "ffnet.");
    if (Status s = ensureRunning(); !s)
        return s;
    std::string reply;
    Status s = roundTrip(dbwire::Writer(static_cast<std::uint8_t>(dbwire::Request::Columns)).str(table).framed(), reply);
    if (!s)
        return s;
    dbwire::Reader r(std::string_view(reply).substr(1));
    out.rowCount = r.u64();
    const std::uint32_t n = r.u32();
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        DbColumn c;
        c.name = r.str();
        c.typeName = r.str();
        c.numeric = r.u8() != 0;
        out.columns.push_back(std::move(c));
    }
    if (!r.ok() || static_cast<dbwire::Reply>(reply[0]) != dbwire::Reply::Columns)
        return readerFailed("Die Antwort des Leseprogramms ist unbrauchbar.");
    return {};
}

// May first start a fresh process and reopen the file. columnLimit is cut to 32 bits on the wire.
// m_cursorOpen follows the outcome, and an Error reply leaves the process running with no cursor.
Status DatabaseClient::openCursor(const std::string &table, std::size_t columnLimit)
{
    if (!m_opened)
        return Status::failure(std::string(kReadErrorPrefix) + "Die Datenbank ist nicht ge\xF6" "ffnet.");
    if (Status s = ensureRunning(); !s)
        return s;
    std::string reply;
    Status s = roundTrip(dbwire::Writer(static_cast<std::uint8_t>(dbwire::Request::OpenCursor))
                             .str(table)
                             .u32(static_cast<std::uint32_t>(columnLimit))
                             .framed(),
                         reply);
    m_cursorOpen = s.ok();
    return s;
}

// Does not call ensureRunning, since a restarted reader would have no cursor; after any failure
// the caller must open a new cursor. atEnd is set true first, so a caller that loops until atEnd
// stops on every failure.
Status DatabaseClient::fetch(std::size_t maxRows, std::vector<DbRow> &rows, bool &atEnd)
{
    rows.clear();
    atEnd = true;
    // A process that failed has lost its place in the table: the read cannot go on.
    if (!m_cursorOpen || m_pid <= 0)
        return Status::failure(std::string(kReadErrorPrefix) + "Die Tabelle ist nicht ge\xF6" "ffnet.");
    std::string reply;
    Status s = roundTrip(
        dbwire::Writer(static_cast<std::uint8_t>(dbwire::Request::Fetch)).u32(static_cast<std::uint32_t>(maxRows)).framed(),
        reply);
    if (!s) {
        m_cursorOpen = false;
        return s;
    }
    dbwire::Reader r(std::string_view(reply).substr(1));
    atEnd = r.u8() != 0;
    const std::uint32_t n = r.u32();
    for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
        // A count larger than the remaining bytes stops the loop before DbRow allocates that many
        // values. The rows.size() != n test below then rejects the reply.
        const std::uint32_t count = r.u32();
        if (count > r.remaining()) // every value takes at least a byte
            break;
        DbRow row(count);
        for (DbValue &v : row)
            v = r.value();
        rows.push_back(std::move(row));
    }
    // Any parse failure drops the whole batch, so callers never get part of one.
    if (!r.ok() || rows.size() != n || static_cast<dbwire::Reply>(reply[0]) != dbwire::Reply::Rows) {
        rows.clear();
        m_cursorOpen = false;
        return readerFailed("Die Antwort des Leseprogramms ist unbrauchbar.");
    }
    // After the last batch the reader's cursor counts as gone, so closeCursor sends nothing.
    if (atEnd)
        m_cursorOpen = false;
    return {};
}

void DatabaseClient::closeCursor()
{
    if (!m_cursorOpen || m_pid <= 0)
        return;
    std::string reply;
    // Best effort: the result is ignored, and a failed exchange has already stopped the process
    // inside roundTrip.
    roundTrip(dbwire::Writer(static_cast<std::uint8_t>(dbwire::Request::CloseCursor)).framed(), reply);
    m_cursorOpen = false;
}

} // namespace kiv::core
