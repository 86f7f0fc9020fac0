/*
 * Reads and writes the main window's settings through a SettingsStore. Typed helpers apply
 * defaults and the store's length limit, readSettings and writeSettings go through the fields in a
 * fixed order, and two helpers convert the autosave period between minutes and timer milliseconds.
 * Flags are stored as integers, so any flag written here reads back as 0 or 1.
 */
#include "settings.h"

#include <limits>

namespace kiv::core {

namespace {

// The store's string buffer holds 256 bytes including the terminating zero.
constexpr std::size_t kMaxSettingStringLength = 255;

} // namespace

// A missing or too long value gives the default: 255 bytes pass, 256 do not. A zero byte inside
// cuts the string short, so "ab\0c" reads as "ab".
std::string readSettingString(SettingsStore &store, const std::string &section, const std::string &name,
                              const std::string &defaultValue)
{
    std::optional<std::string> value = store.readString(section, name);
    if (!value || value->size() > kMaxSettingStringLength)
        return defaultValue;
    if (const auto zero = value->find('\0'); zero != std::string::npos)
        value->resize(zero);
    return *value;
}

std::int32_t readSettingInteger(SettingsStore &store, const std::string &section, const std::string &name,
                                std::int32_t defaultValue)
{
    return store.readInteger(section, name).value_or(defaultValue);
}

bool readSettingFlag(SettingsStore &store, const std::string &section, const std::string &name, bool defaultValue)
{
    // The default goes in as 1 or 0, so a missing flag reads as defaultValue; any stored non-zero
    // value, 2 for example, reads as true.
    return readSettingInteger(store, section, name, defaultValue ? 1 : 0) != 0;
}

void writeSettingString(SettingsStore &store, const std::string &section, const std::string &name,
                        const std::string &value)
{
    store.writeString(section, name, value);
}

void writeSettingInteger(SettingsStore &store, const std::string &section, const std::string &name,
                         std::int32_t value)
{
    store.writeInteger(section, name, value);
}

void writeSettingFlag(SettingsStore &store, const std::string &section, const std::string &name, bool value)
{
    store.writeInteger(section, name, value ? 1 : 0);
}

Settings readSettings(SettingsStore &store)
{
    // Starts from the first-run defaults; showLibrary is never read here and so always keeps its
    // default.
    Settings s;
    s.fontSize = readSettingInteger(store, "", "FontSize", 3);
    // Read as an integer, not as a flag: a stored 2 hides the toolbar, even though writeSettings
    // writes this value as a flag, 0 or 1.
    s.showToolbar = readSettingInteger(store, kToolBarsSection, "Standard", 1) == 1;
    s.showCaptions = readSettingFlag(store, kToolBarsSection, "ShowCaptions", true);
    s.showCaptionsRight = readSettingFlag(store, kToolBarsSection, "ShowCaptionsRight", false);
    s.showLargeIcons = readSettingFlag(store, kToolBarsSection, "ShowLargeIcons", true);
    s.autoSave = readSettingFlag(store, "", "AutoSave", true);
    s.autoSaveMinutes = readSettingInteger(store, "", "AutoSaveMinutes", 10);
    s.lastSection = readSettingString(store, "", "LastSection", "");
    s.lastBook = readSettingString(store, "", "LastBook", "");
    s.minimizeToTray = readSettingFlag(store, "", "MinimizeToTray", false);
    s.libraryWidth = readSettingInteger(store, "", "LibraryWidth", 140);
    s.topicListWidth = readSettingInteger(store, "", "TopicListWidth", 200);
    // A tree without width could not be found again by the user.
    if (s.topicListWidth <= 0)
        s.topicListWidth = 200;
    s.showBacklinks = readSettingFlag(store, "", "ShowBacklinks", false);
    return s;
}

void writeSettings(SettingsStore &store, const Settings &values)
{
    writeSettingInteger(store, "", "FontSize", values.fontSize);
    writeSettingFlag(store, "", "ShowLibrary", values.showLibrary);
    writeSettingInteger(store, "", "LibraryWidth", values.libraryWidth);
    writeSettingInteger(store, "", "TopicListWidth", values.topicListWidth);
    writeSettingFlag(store, kToolBarsSection, "Standard", values.showToolbar);
    writeSettingFlag(store, kToolBarsSection, "ShowLargeIcons", values.showLargeIcons);
    writeSettingFlag(store, kToolBarsSection, "ShowCaptions", values.showCaptions);
    writeSettingFlag(store, kToolBarsSection, "ShowCaptionsRight", values.showCaptionsRight);
    writeSettingFlag(store, "", "MinimizeToTray", values.minimizeToTray);
    writeSettingFlag(store, "", "AutoSave", values.autoSave);
    writeSettingInteger(store, "", "AutoSaveMinutes", values.autoSaveMinutes);
    if (values.lastSection)
        writeSettingString(store, "", "LastSection", *values.lastSection);
    if (values.lastBook)
        writeSettingString(store, "", "LastBook", *values.lastBook);
    // Newer than the others, so it comes last.
    writeSettingFlag(store, "", "ShowBacklinks", values.showBacklinks);
}

int autoSaveIntervalMs(std::int32_t minutes)
{
    // Zero or negative minutes switch the timer off instead of giving it a period.
    if (minutes <= 0)
        return 0;
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    // Multiplied in 64 bits so the product cannot overflow before the cap. For example, 10 minutes
    // give 600000 ms, and 40000 minutes (2400000000 ms) are capped at 2147483647.
    const std::int64_t ms = static_cast<std::int64_t>(minutes) * 60000;
    return static_cast<int>(ms < kMax ? ms : kMax);
}

std::int32_t autoSaveMinutesOf(int intervalMs)
{
    // Truncates: 90000 ms give 1 minute, and any period under 60000 ms gives 0, which
    // autoSaveIntervalMs then turns into no timer at all.
    return intervalMs / 60000;
}

} // namespace kiv::core
