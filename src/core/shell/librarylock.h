#pragma once

#include "core/engine/status.h"

#include <optional>
#include <string>

namespace kiv::core {

// One library, one writer: the running program holds the lock file "kiv.lock" in its library
// folder for as long as it runs. The file holds the process id of the holder, for messages.
// The lock itself is an advisory lock of the kernel on that file, which ends with the process,
// so a copy that crashed never blocks the next start. Where the file system cannot lock files,
// the process id is checked for life instead.
//
//     LibraryLock lock(folder);
//     if (!lock.acquire()) { ... another copy holds it: lock.holder() ... }
class LibraryLock {
public:
    static constexpr const char *kFileName = "kiv.lock";

    explicit LibraryLock(std::string folder); // the folder, with or without a trailing separator
    ~LibraryLock();                           // lets go of the lock; the file stays, empty
    LibraryLock(const LibraryLock &) = delete;
    LibraryLock &operator=(const LibraryLock &) = delete;

    // Takes the lock; false when a live process holds it (see holder()) or the file cannot be
    // made (see error()). Taking it twice is harmless.
    bool acquire();
    bool held() const { return m_fd >= 0; }

    // The process id of the live holder, when acquire() failed for that reason.
    std::optional<long> holder() const { return m_holder; }
    // Why the lock file could not be made or locked (the system's reason).
    const std::string &error() const { return m_error; }

    // The live process holding the library of `folder`, without taking the lock; nothing when
    // the library is free (no file, a crashed holder, a file left by a clean exit).
    static std::optional<long> runningHolder(const std::string &folder);

private:
    std::string m_path;
    int m_fd = -1;
    std::optional<long> m_holder;
    std::string m_error;
};

// For commands that write a book file: refuses while a running program holds the library of
// the folder the file goes into, since that program would overwrite the file with its own copy
// of the book (or the book would be lost to it).
Status checkLibraryFree(const std::string &bookPath);

} // namespace kiv::core
