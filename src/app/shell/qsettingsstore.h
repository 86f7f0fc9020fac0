#pragma once

#include "core/shell/settingsstore.h"

#include <QSettings>

namespace kiv::app {

// The per-user settings store on QSettings: organisation "Varn", application "Kiv"; a section
// is a group below it (such as "ToolBars"), the empty section the top level.
class QSettingsStore : public core::SettingsStore {
public:
    QSettingsStore();

    std::optional<std::string> readString(const std::string &section, const std::string &name) override;
    std::optional<std::int32_t> readInteger(const std::string &section, const std::string &name) override;
    void writeString(const std::string &section, const std::string &name, const std::string &value) override;
    void writeInteger(const std::string &section, const std::string &name, std::int32_t value) override;
    void flush() override;

    QSettings &settings() { return m_settings; }

private:
    QSettings m_settings;
};

} // namespace kiv::app
