#pragma once

#include <string>
#include <utility>

namespace kiv::core {

// The result of an operation that can fail for reasons outside the program (files, limits).
// The message is German Windows-1252 text, ready for a message box.
class Status {
public:
    Status() = default;
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const std::string &message() const { return m_message; }

private:
    explicit Status(std::string message) : m_ok(false), m_message(std::move(message)) {}

    bool m_ok = true;
    std::string m_message;
};

} // namespace kiv::core
