/*
 * Keeps settings in a map keyed by (section, name), each value either a string or a 32-bit
 * integer. Reads find nothing when the key is missing or holds the other kind; a write replaces
 * any earlier value of either kind.
 */
#include "memorysettingsstore.h"

namespace kiv::core {

std::optional<std::string> MemorySettingsStore::readString(const std::string &section, const std::string &name)
{
    auto it = m_values.find({section, name});
    if (it == m_values.end())
        return std::nullopt;
    // A key written as an integer reads as nothing here; there is no conversion to text.
    if (const auto *text = std::get_if<std::string>(&it->second))
        return *text;
    return std::nullopt;
}

std::optional<std::int32_t> MemorySettingsStore::readInteger(const std::string &section, const std::string &name)
{
    auto it = m_values.find({section, name});
    if (it == m_values.end())
        return std::nullopt;
    if (const auto *number = std::get_if<std::int32_t>(&it->second))
        return *number;
    return std::nullopt;
}

void MemorySettingsStore::writeString(const std::string &section, const std::string &name, const std::string &value)
{
    m_values[{section, name}] = value;
}

void MemorySettingsStore::writeInteger(const std::string &section, const std::string &name, std::int32_t value)
{
    // This overwrites a string under the same key, so the value's kind follows the last write.
    m_values[{section, name}] = value;
}

bool MemorySettingsStore::contains(const std::string &section, const std::string &name) const
{
    return m_values.count({section, name}) != 0;
}

void MemorySettingsStore::remove(const std::string &section, const std::string &name)
{
    m_values.erase({section, name});
}

} // namespace kiv::core
