#pragma once

#include "settingsstore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kiv::core {

// The sub-key of the toolbar values.
inline constexpr const char *kToolBarsSection = "ToolBars";

// Reads with the store's rules. A string that would not fit 255 characters counts as missing
// and ends at its first zero byte; a flag is true when its integer is non-zero.
std::string readSettingString(SettingsStore &store, const std::string &section, const std::string &name,
                              const std::string &defaultValue);
std::int32_t readSettingInteger(SettingsStore &store, const std::string &section, const std::string &name,
                                std::int32_t defaultValue);
bool readSettingFlag(SettingsStore &store, const std::string &section, const std::string &name, bool defaultValue);

void writeSettingString(SettingsStore &store, const std::string &section, const std::string &name,
                        const std::string &value);
void writeSettingInteger(SettingsStore &store, const std::string &section, const std::string &name,
                         std::int32_t value);
// Written as 0 or 1.
void writeSettingFlag(SettingsStore &store, const std::string &section, const std::string &name, bool value);

// The main window's settings. The defaults are those of a first run.
struct Settings {
    std::int32_t fontSize = 3;
    bool showToolbar = true; // stored as "Standard"; only the value 1 shows the toolbar
    bool showCaptions = true;
    bool showCaptionsRight = false;
    bool showLargeIcons = true;
    bool autoSave = true;
    std::int32_t autoSaveMinutes = 10;
    // Held but not applied at start-up. When writing, nothing means "no category group is
    // open" or "no book has been shown", and the stored value is left as it is.
    std::optional<std::string> lastSection;
    std::optional<std::string> lastBook;
    bool minimizeToTray = false;
    std::int32_t libraryWidth = 140;
    std::int32_t topicListWidth = 200;
    // Written at shutdown but never read: the library pane is always shown at start-up.
    bool showLibrary = true;
    // The "Erwähnt in" list below the book view.
    bool showBacklinks = false;

    bool operator==(const Settings &) const = default;
};

// Reads every setting once, in the order the main window applies them at construction.
// lastSection and lastBook always hold a value afterwards (empty when missing).
Settings readSettings(SettingsStore &store);
// Writes every setting once, in the order of shutdown.
void writeSettings(SettingsStore &store, const Settings &values);

// The autosave timer period in milliseconds, or 0 when the timer must never fire (a period of
// zero or fewer minutes). Large periods are capped at what a timer can hold instead of wrapping.
int autoSaveIntervalMs(std::int32_t minutes);
// The minutes to store for a timer period, as integer division of the milliseconds.
std::int32_t autoSaveMinutesOf(int intervalMs);

} // namespace kiv::core
