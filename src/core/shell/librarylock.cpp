#include "librarylock.h"

#include "core/engine/codec.h"
#include "core/engine/safefilewriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace kiv::core {
namespace {

std::string lockPath(std::string folder)
{
    if (folder.empty())
        folder = ".";
    if (folder.back() != '/')
        folder += '/';
    return folder + LibraryLock::kFileName;
}

// The start time of a process in clock ticks since boot (field 22 of /proc/PID/stat); 0 when
// unknown. With the id it tells a process apart from a later one that got the same id.
unsigned long long startTimeOf(long pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return 0;
    // The command name in brackets may hold blanks; the fields after it are plain.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int k = 3; k <= 22 && fields >> field; ++k)
        if (k == 22)
            return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

struct Recorded {
    long pid = 0;
    unsigned long long start = 0;
};

// "PID START\n"; nothing usable in an empty or foreign file.
std::optional<Recorded> readRecord(int fd)
{
    char buf[64] = {};
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return std::nullopt;
    Recorded r;
    if (std::sscanf(buf, "%ld %llu", &r.pid, &r.start) < 1 || r.pid <= 0)
        return std::nullopt;
    return r;
}

bool alive(const Recorded &r)
{
    if (kill(static_cast<pid_t>(r.pid), 0) != 0 && errno != EPERM)
        return false;
    const unsigned long long start = startTimeOf(r.pid);
    return r.start == 0 || start == 0 || start == r.start;
}

// Whether the file system refused the lock call itself rather than reporting a holder.
bool cannotLock(int error) { return error == ENOLCK || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP; }

} // namespace

LibraryLock::LibraryLock(std::string folder) : m_path(lockPath(std::move(folder))) {}

LibraryLock::~LibraryLock()
{
    if (m_fd < 0)
        return;
    // Emptied rather than removed: removing could take the file from a copy that opened it
    // just now and is about to lock it, and two copies would then hold two different files.
    if (ftruncate(m_fd, 0) != 0) {
        // Nothing to do: the lock ends with the descriptor, and a dead id in the file is ignored.
    }
    close(m_fd);
}

bool LibraryLock::acquire()
{
    if (m_fd >= 0)
        return true;
    m_holder.reset();
    m_error.clear();
    const int fd = open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const std::optional<Recorded> r = readRecord(fd);
            m_holder = r ? r->pid : 0L;
            close(fd);
            return false;
        }
        if (!cannotLock(error)) {
            m_error = std::strerror(error);
            close(fd);
            return false;
        }
        // No locks here: the recorded process decides, if it still lives.
        if (const std::optional<Recorded> r = readRecord(fd); r && r->pid != getpid() && alive(*r)) {
            m_holder = r->pid;
            close(fd);
            return false;
        }
    }
    const std::string record = std::to_string(getpid()) + " " + std::to_string(startTimeOf(getpid())) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, record.data(), record.size(), 0) != static_cast<ssize_t>(record.size())) {
        m_error = std::strerror(errno);
        close(fd);
        return false;
    }
    m_fd = fd;
    // Holding the library, no writer of it can be at work here: whatever an earlier version left
    // behind in the middle of a save may go now.
    SafeFileWriter::removeStaleTemporaries(std::filesystem::path(m_path).parent_path().string(), true);
    return true;
}

std::optional<long> LibraryLock::runningHolder(const std::string &folder)
{
    const std::string path = lockPath(folder);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<long> holder;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        flock(fd, LOCK_UN); // nobody holds it
    } else if (errno == EWOULDBLOCK) {
        const std::optional<Recorded> r = readRecord(fd);
        holder = r ? r->pid : 0L;
    } else if (const std::optional<Recorded> r = readRecord(fd); r && r->pid != getpid() && alive(*r)) {
        holder = r->pid;
    }
    close(fd);
    return holder;
}

Status checkLibraryFree(const std::string &bookPath)
{
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(bookPath, ec).parent_path();
    if (ec)
        folder = std::filesystem::path(bookPath).parent_path();
    const std::optional<long> holder = LibraryLock::runningHolder(folder.string());
    if (!holder)
        return {};
    const std::string who = *holder > 0 ? " (Prozess " + std::to_string(*holder) + ")" : std::string();
    return Status::failure("Kiv! l\xE4uft gerade mit der Bibliothek im Ordner \"" + fileSystemText(folder.string()) +
                           "\"" + who + ". Dort wird kein Buch geschrieben, solange das Programm l\xE4uft: " +
                           "es w\xFC" "rde die Datei mit seinem eigenen Stand \xFC" "berschreiben. Beenden Sie Kiv! "
                           "und versuchen Sie es dann noch einmal.");
}

} // namespace kiv::core
