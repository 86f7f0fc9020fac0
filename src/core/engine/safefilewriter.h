#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// Writes a file through a temporary file in the same folder that is synced and renamed over the
// target only when everything was written, and then syncs the folder: the last good copy
// survives any failure, and a power loss after success keeps the new one.
// A link is followed (also a dangling one), so the file it points to is replaced rather than
// the link. A write-protected target is refused, as writing in place would be, and so is
// anything that is not a plain file (a device, a pipe, a socket, a folder).
// The temporary file's name is short and carries the process id, so that it fits wherever the
// target fits, and the next writer into the folder can remove what a killed process left.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string &target);
    ~SafeFileWriter(); // removes the temporary file unless committed
    SafeFileWriter(const SafeFileWriter &) = delete;
    SafeFileWriter &operator=(const SafeFileWriter &) = delete;

    bool open();
    bool write(std::string_view bytes);
    bool commit();

    // The reason for the first failure, in German (Windows-1252).
    const std::string &error() const { return m_error; }
    std::int64_t bytesWritten() const { return m_written; }
    // The file that is really written: the target with every link followed.
    const std::string &target() const { return m_target; }

    // Whether name has the form of this writer's temporary files, and the process id in it.
    static bool isTemporaryName(std::string_view name, long *pid = nullptr);
    // Whether name has the form of the temporary files earlier versions wrote for a book, which
    // carry no process id: "." + book file name + ".tmp-" + six letters or digits.
    static bool isOldTemporaryName(std::string_view name);
    // Removes the plain files in folder that are temporary files of this writer whose process no
    // longer runs, and those of the older naming that no writer can be at any more: unchanged for
    // a day, or of any age when libraryHeld says that this process holds the library lock of
    // folder. Returns how many went.
    static int removeStaleTemporaries(const std::string &folder, bool libraryHeld = false);
    // How many folder syncs after a rename this process has made.
    static std::uint64_t folderSyncCount();

private:
    bool fail(int error);

    std::string m_target;
    std::string m_tmp;
    std::string m_error;
    int m_fd = -1;
    std::int64_t m_written = 0;
    bool m_committed = false;
};

} // namespace kiv::core
