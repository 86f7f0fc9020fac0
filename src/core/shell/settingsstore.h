#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kiv::core {

// The per-user settings store: values by section and name. The empty section is the program's
// main key; any other section is a sub-key of it (such as "ToolBars"). Strings are Windows-1252.
// A read answers nothing when the section or the value is missing or cannot be read as asked;
// writes create what is missing, and their failures are not reported.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<std::string> readString(const std::string &section, const std::string &name) = 0;
    virtual std::optional<std::int32_t> readInteger(const std::string &section, const std::string &name) = 0;
    virtual void writeString(const std::string &section, const std::string &name, const std::string &value) = 0;
    virtual void writeInteger(const std::string &section, const std::string &name, std::int32_t value) = 0;
    // Hands the written values to the backing store now, for stores that buffer them.
    virtual void flush() {}
};

} // namespace kiv::core
