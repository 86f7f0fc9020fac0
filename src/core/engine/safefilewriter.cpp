#include "safefilewriter.h"

#include "systemerror.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::core {
namespace {

namespace fs = std::filesystem;

// ".kiv~" + pid + "~" + six random characters: at most 30 bytes, whatever the target's name.
constexpr std::string_view kTmpPrefix = ".kiv~";

std::atomic<std::uint64_t> g_folderSyncs{0};

// Follows every link of the last path component, also one that points nowhere yet, so that the
// file the link names is created or replaced and the link stays.
std::string followLinks(std::string path)
{
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(path, ec))
            return path;
        const fs::path link = fs::read_symlink(path, ec);
        if (ec)
            return path;
        const fs::path here(path);
        path = (link.is_absolute() ? link : here.parent_path() / link).lexically_normal().string();
    }
    return path;
}

// A file size limit would otherwise end the process without a word in the middle of a save;
// ignored, the write fails with EFBIG and the user gets a message.
void ignoreFileSizeSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

std::string folderOf(const std::string &target)
{
    const fs::path p(target);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Earlier versions wrote "." + target name + ".tmp-XXXXXX"; mkstemp fills in letters and digits.
// Only those of book files are taken away: another program may name its files that way too.
constexpr std::string_view kOldTmpMarker = ".kiv.tmp-";
constexpr std::size_t kRandomLength = 6;

// A writer changes its file with every block, so one untouched for a day has none any more.
constexpr time_t kAbandonedAfterSeconds = 24 * 60 * 60;

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool processRuns(long pid)
{
    if (pid <= 0)
        return true; // not ours to judge
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

SafeFileWriter::SafeFileWriter(const std::string &target) : m_target(followLinks(target)) {}

SafeFileWriter::~SafeFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tmp.empty() && !m_committed)
        ::unlink(m_tmp.c_str());
}

bool SafeFileWriter::fail(int error)
{
    if (m_error.empty())
        m_error = systemErrorText(error);
    return false;
}

bool SafeFileWriter::isTemporaryName(std::string_view name, long *pid)
{
    if (name.substr(0, kTmpPrefix.size()) != kTmpPrefix)
        return false;
    name.remove_prefix(kTmpPrefix.size());
    const std::size_t tilde = name.find('~');
    if (tilde == 0 || tilde == std::string_view::npos || name.size() - tilde - 1 != 6)
        return false;
    long value = 0;
    for (char c : name.substr(0, tilde)) {
        if (c < '0' || c > '9' || value > 100000000)
            return false;
        value = value * 10 + (c - '0');
    }
    if (pid)
        *pid = value;
    return true;
}

bool SafeFileWriter::isOldTemporaryName(std::string_view name)
{
    // The dot, a target name of at least one byte, the marker and the random part.
    if (name.size() < 2 + kOldTmpMarker.size() + kRandomLength || name.front() != '.')
        return false;
    const std::string_view random = name.substr(name.size() - kRandomLength);
    const std::string_view marker = name.substr(name.size() - kRandomLength - kOldTmpMarker.size(), kOldTmpMarker.size());
    return marker == kOldTmpMarker && std::all_of(random.begin(), random.end(), isLetterOrDigit);
}

int SafeFileWriter::removeStaleTemporaries(const std::string &folder, bool libraryHeld)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        long pid = 0;
        const bool current = isTemporaryName(entry->d_name, &pid);
        if (current ? processRuns(pid) : !isOldTemporaryName(entry->d_name))
            continue;
        struct stat st {};
        // Only plain files: a folder or a link of that name is not ours.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (!current && !libraryHeld && now - st.st_mtime < kAbandonedAfterSeconds)
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

std::uint64_t SafeFileWriter::folderSyncCount() { return g_folderSyncs.load(); }

bool SafeFileWriter::open()
{
    if (m_target.empty()) {
        m_error = "kein Dateiname";
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    // Replacing a device, a pipe or a socket by a plain file would break whatever uses it.
    if (exists && S_ISDIR(old.st_mode)) {
        m_error = "Das ist ein Verzeichnis";
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        m_error = "Das Ziel ist keine gew\xF6hnliche Datei (Ger\xE4t, Pipe oder Socket); dorthin wird nicht "
                  "geschrieben";
        return false;
    }
    // Renaming would replace even a write-protected file.
    if (exists && ::access(m_target.c_str(), W_OK) != 0)
        return fail(errno);
    ignoreFileSizeSignal();
    const std::string folder = folderOf(m_target);
    removeStaleTemporaries(folder);
    m_tmp = (fs::path(folder) / (std::string(kTmpPrefix) + std::to_string(::getpid()) + "~XXXXXX")).string();
    m_fd = ::mkstemp(m_tmp.data());
    if (m_fd < 0) {
        const int error = errno;
        m_tmp.clear();
        return fail(error);
    }
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
    return true;
}

bool SafeFileWriter::write(std::string_view bytes)
{
    if (m_fd < 0)
        return false;
    const char *data = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::write(m_fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        data += w;
        n -= static_cast<std::size_t>(w);
        m_written += w;
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (m_fd < 0)
        return false;
    const bool synced = ::fsync(m_fd) == 0 || fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && synced)
        return fail(errno);
    if (!synced)
        return false;
    if (std::rename(m_tmp.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    m_committed = true;
    // The rename lives in the folder: without this a power loss could bring the old file back.
    const int dirFd = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return fail(errno);
    const bool dirSynced = ::fsync(dirFd) == 0 || errno == EINVAL; // some file systems cannot
    const int syncError = errno;
    ::close(dirFd);
    if (!dirSynced)
        return fail(syncError);
    ++g_folderSyncs;
    return true;
}

} // namespace kiv::core
