#pragma once

#include "settingsstore.h"

#include <map>
#include <utility>
#include <variant>

namespace kiv::core {

// A settings store that lives in memory, for tests and for runs without a per-user store.
// A value keeps the kind it was written with; reading it as the other kind finds nothing.
class MemorySettingsStore : public SettingsStore {
public:
    using Value = std::variant<std::string, std::int32_t>;

    std::optional<std::string> readString(const std::string &section, const std::string &name) override;
    std::optional<std::int32_t> readInteger(const std::string &section, const std::string &name) override;
    void writeString(const std::string &section, const std::string &name, const std::string &value) override;
    void writeInteger(const std::string &section, const std::string &name, std::int32_t value) override;

    bool contains(const std::string &section, const std::string &name) const;
    void remove(const std::string &section, const std::string &name);
    const std::map<std::pair<std::string, std::string>, Value> &values() const { return m_values; }

private:
    std::map<std::pair<std::string, std::string>, Value> m_values;
};

} // namespace kiv::core
