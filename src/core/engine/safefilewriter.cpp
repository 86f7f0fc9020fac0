#include "safefilewriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiv::core {

SafeFileWriter::SafeFileWriter(const std::string &target) : m_target(target)
{
    std::error_code ec;
    if (std::filesystem::is_symlink(m_target, ec)) {
        const std::filesystem::path real = std::filesystem::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = real.string();
    }
}

SafeFileWriter::~SafeFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tmp.empty() && !m_committed)
        ::unlink(m_tmp.c_str());
}

bool SafeFileWriter::fail()
{
    if (m_error.empty())
        m_error = std::strerror(errno);
    return false;
}

bool SafeFileWriter::open()
{
    if (m_target.empty()) {
        m_error = "kein Dateiname";
        return false;
    }
    // Renaming would replace even a write-protected file.
    if (::access(m_target.c_str(), F_OK) == 0 && ::access(m_target.c_str(), W_OK) != 0)
        return fail();
    const std::filesystem::path target(m_target);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    m_tmp = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    m_fd = ::mkstemp(m_tmp.data());
    if (m_fd < 0) {
        m_tmp.clear();
        return fail();
    }
    struct stat old {};
    mode_t mode = 0;
    if (::stat(m_target.c_str(), &old) == 0) {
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
            return fail();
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
    const bool synced = ::fsync(m_fd) == 0 || fail();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && synced)
        return fail();
    if (!synced)
        return false;
    if (std::rename(m_tmp.c_str(), m_target.c_str()) != 0)
        return fail();
    m_committed = true;
    return true;
}

} // namespace kiv::core
