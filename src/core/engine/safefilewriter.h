#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// Writes a file through a temporary file in the same folder that is synced and renamed over the
// target only when everything was written: the last good copy survives any failure.
// A link is followed, so the file it points to is replaced rather than the link; a
// write-protected target is refused, as writing in place would be.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string &target);
    ~SafeFileWriter(); // removes the temporary file unless committed
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    bool open();
    bool write(std::string_view bytes);
    bool commit();

    // The system's reason for the first failure.
    const std::string &error() const { return m_error; }
    std::int64_t bytesWritten() const { return m_written; }

private:
    bool fail();

    std::string m_target;
    std::string m_tmp;
    std::string m_error;
    int m_fd = -1;
    std::int64_t m_written = 0;
    bool m_committed = false;
};

} // namespace kiv::core
