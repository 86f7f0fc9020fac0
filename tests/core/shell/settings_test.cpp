/*
 * Tests readSettings and writeSettings against a settings store. They cover the defaults of an
 * empty store and the exact order of reads and writes, which RecordingStore logs before passing
 * each call to MemorySettingsStore. They also check that an unset lastSection or lastBook leaves
 * the stored name alone and that values round-trip except showLibrary. A table gives the read rule
 * for single stored values, and the last tests cover the read and write helpers and the autosave
 * interval conversion.
 */
#include "core/shell/memorysettingsstore.h"
#include "core/shell/settings.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace kiv::core;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// Remembers every call in order, on top of a memory store.
class RecordingStore : public MemorySettingsStore {
public:
    // Each call is logged as kind, section, "/", name and for writes "=value"; an empty section
    // shows as a leading slash.
    std::optional<std::string> readString(const std::string &section, const std::string &name) override
    {
        calls.push_back("readString " + section + "/" + name);
        return MemorySettingsStore::readString(section, name);
    }
    std::optional<std::int32_t> readInteger(const std::string &section, const std::string &name) override
    {
        calls.push_back("readInteger " + section + "/" + name);
        return MemorySettingsStore::readInteger(section, name);
    }
    void writeString(const std::string &section, const std::string &name, const std::string &value) override
    {
        calls.push_back("writeString " + section + "/" + name + "=" + value);
        MemorySettingsStore::writeString(section, name, value);
    }
    void writeInteger(const std::string &section, const std::string &name, std::int32_t value) override
    {
        calls.push_back("writeInteger " + section + "/" + name + "=" + std::to_string(value));
        MemorySettingsStore::writeInteger(section, name, value);
    }

    std::vector<std::string> calls;
};

} // namespace

// An empty store makes every read miss, so every field takes its default; the names read back as
// empty strings.
TEST(SettingsTest, firstRun_everyDefaultApplies)
{
    MemorySettingsStore store;
    const Settings s = readSettings(store);
    EXPECT_EQ(s.fontSize, 3);
    EXPECT_TRUE(s.showToolbar);
    EXPECT_TRUE(s.showCaptions);
    EXPECT_FALSE(s.showCaptionsRight);
    EXPECT_TRUE(s.showLargeIcons);
    EXPECT_TRUE(s.autoSave);
    EXPECT_EQ(s.autoSaveMinutes, 10);
    EXPECT_EQ(s.lastSection, std::string());
    EXPECT_EQ(s.lastBook, std::string());
    EXPECT_FALSE(s.minimizeToTray);
    EXPECT_EQ(s.libraryWidth, 140);
    EXPECT_EQ(s.topicListWidth, 200);
}

// ShowBacklinks is read last, and ShowLibrary is never read but is written. The write order
// differs from the read order, and unchanged defaults such as ShowCaptions=1 are written too.
TEST(SettingsTest, readsInStartupOrder_writesInShutdownOrder)
{
    RecordingStore store;
    readSettings(store);
    const std::vector<std::string> reads = {
        "readInteger /FontSize",
        "readInteger ToolBars/Standard",
        "readInteger ToolBars/ShowCaptions",
        "readInteger ToolBars/ShowCaptionsRight",
        "readInteger ToolBars/ShowLargeIcons",
        "readInteger /AutoSave",
        "readInteger /AutoSaveMinutes",
        "readString /LastSection",
        "readString /LastBook",
        "readInteger /MinimizeToTray",
        "readInteger /LibraryWidth",
        "readInteger /TopicListWidth",
        "readInteger /ShowBacklinks",
    };
    EXPECT_EQ(store.calls, reads);

    store.calls.clear();
    Settings s;
    s.fontSize = 4;
    s.showLibrary = false;
    s.libraryWidth = 180;
    s.topicListWidth = 220;
    s.showBacklinks = true;
    s.showToolbar = false;
    s.showCaptionsRight = true;
    s.autoSaveMinutes = 15;
    s.lastSection = "Sprachen";
    s.lastBook = "W\xF6rterbuch";
    writeSettings(store, s);
    const std::vector<std::string> writes = {
        "writeInteger /FontSize=4",
        "writeInteger /ShowLibrary=0",
        "writeInteger /LibraryWidth=180",
        "writeInteger /TopicListWidth=220",
        "writeInteger ToolBars/Standard=0",
        "writeInteger ToolBars/ShowLargeIcons=1",
        "writeInteger ToolBars/ShowCaptions=1",
        "writeInteger ToolBars/ShowCaptionsRight=1",
        "writeInteger /MinimizeToTray=0",
        "writeInteger /AutoSave=1",
        "writeInteger /AutoSaveMinutes=15",
        "writeString /LastSection=Sprachen",
        "writeString /LastBook=W\xF6rterbuch",
        "writeInteger /ShowBacklinks=1",
    };
    EXPECT_EQ(store.calls, writes);
}

// Resetting the optionals means no write of LastSection or LastBook, so the older stored values
// remain.
TEST(SettingsTest, noOpenGroupOrBook_leavesStoredNamesAlone)
{
    MemorySettingsStore store;
    store.writeString("", "LastSection", "Alt");
    store.writeString("", "LastBook", "Altes Buch");
    Settings s;
    s.lastSection.reset();
    s.lastBook.reset();
    writeSettings(store, s);
    EXPECT_EQ(store.readString("", "LastSection"), "Alt");
    EXPECT_EQ(store.readString("", "LastBook"), "Altes Buch");
}

// ShowLibrary is stored as 0 but reads back true, so the test sets it to false again before
// comparing the whole struct.
TEST(SettingsTest, writeThenRead_roundTrip_exceptShowLibrary)
{
    MemorySettingsStore store;
    Settings s;
    s.fontSize = 5;
    s.showToolbar = false;
    s.showCaptions = false;
    s.showCaptionsRight = true;
    s.showLargeIcons = false;
    s.autoSave = false;
    s.autoSaveMinutes = 60;
    s.lastSection = "Sprachen";
    s.lastBook = "Lexikon";
    s.minimizeToTray = true;
    s.libraryWidth = 90;
    s.topicListWidth = 310;
    s.showLibrary = false;
    writeSettings(store, s);
    EXPECT_EQ(store.readInteger("", "ShowLibrary"), 0);

    Settings back = readSettings(store);
    EXPECT_TRUE(back.showLibrary); // never read: the pane always shows at start-up
    back.showLibrary = false;
    EXPECT_EQ(back, s);
}

// One stored value and what the read makes of it.
struct ReadCase {
    const char *label;
    std::string section;
    std::string name;
    std::optional<std::string> storedString;
    std::optional<std::int32_t> storedInteger;
    Settings expected;
};

class SettingsReadRuleTest : public testing::TestWithParam<ReadCase> {};

// Starts from default Settings but with empty names, since a read finding no stored name gives ""
// rather than an unset optional.
Settings with(void (*change)(Settings &))
{
    Settings s;
    s.lastSection = "";
    s.lastBook = "";
    change(s);
    return s;
}

// The store holds exactly one value, so any field that differs from the default comes from that
// value.
TEST_P(SettingsReadRuleTest, storedValue_givesSetting)
{
    const ReadCase &c = GetParam();
    MemorySettingsStore store;
    if (c.storedString)
        store.writeString(c.section, c.name, *c.storedString);
    if (c.storedInteger)
        store.writeInteger(c.section, c.name, *c.storedInteger);
    Settings read = readSettings(store);
    EXPECT_EQ(read, c.expected);
}

// ToolBars/Standard shows the toolbar only for 1. Other flags are true for any nonzero value, such
// as 2 or -1. A value stored with the wrong type counts as missing. TopicListWidth at or below
// zero falls back to 200, while LibraryWidth 0 is kept. Strings of 255 characters are read, 256
// count as missing, and a zero byte ends the string.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsReadRuleTest,
    testing::Values(
        ReadCase{"standard1_showsToolbar", "ToolBars", "Standard", {}, 1, with([](Settings &) {})},
        ReadCase{"standard2_hidesToolbar", "ToolBars", "Standard", {}, 2,
                 with([](Settings &s) { s.showToolbar = false; })},
        ReadCase{"standard0_hidesToolbar", "ToolBars", "Standard", {}, 0,
                 with([](Settings &s) { s.showToolbar = false; })},
        ReadCase{"flag2_isTrue", "ToolBars", "ShowCaptionsRight", {}, 2,
                 with([](Settings &s) { s.showCaptionsRight = true; })},
        ReadCase{"flagMinus1_isTrue", "", "MinimizeToTray", {}, -1,
                 with([](Settings &s) { s.minimizeToTray = true; })},
        ReadCase{"flag0_isFalse", "ToolBars", "ShowCaptions", {}, 0,
                 with([](Settings &s) { s.showCaptions = false; })},
        ReadCase{"integerStoredAsText_isMissing", "", "FontSize", "5", {}, with([](Settings &) {})},
        ReadCase{"topicListWidth0_becomes200", "", "TopicListWidth", {}, 0, with([](Settings &) {})},
        ReadCase{"topicListWidthNegative_becomes200", "", "TopicListWidth", {}, -40, with([](Settings &) {})},
        ReadCase{"libraryWidth0_staysZero", "", "LibraryWidth", {}, 0,
                 with([](Settings &s) { s.libraryWidth = 0; })},
        ReadCase{"string255_isRead", "", "LastBook", std::string(255, 'x'), {},
                 with([](Settings &s) { s.lastBook = std::string(255, 'x'); })},
        ReadCase{"string256_isMissing", "", "LastBook", std::string(256, 'x'), {}, with([](Settings &) {})},
        ReadCase{"stringWithZero_endsThere", "", "LastSection", std::string("ab\0cd", 5), {},
                 with([](Settings &s) { s.lastSection = "ab"; })},
        ReadCase{"stringStoredAsInteger_isMissing", "", "LastSection", {}, 7, with([](Settings &) {})}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.label); });

// A 300-character string is too long and gives the default, as a missing one does.
// writeSettingFlag stores true as 1.
TEST(SettingsTest, readHelpers_missingOrOverlongGiveDefault)
{
    MemorySettingsStore store;
    store.writeString("", "X", std::string(300, 'y'));
    EXPECT_EQ(readSettingString(store, "", "X", "dflt"), "dflt");
    EXPECT_EQ(readSettingString(store, "", "Missing", "dflt"), "dflt");
    EXPECT_TRUE(readSettingFlag(store, "", "Missing", true));
    EXPECT_FALSE(readSettingFlag(store, "", "Missing", false));
    writeSettingFlag(store, "", "F", true);
    EXPECT_EQ(store.readInteger("", "F"), 1);
}

// Minutes become 60000 ms each, so 10 gives 600000. Zero or negative minutes give 0, and INT32_MAX
// minutes give INT_MAX instead of overflowing. Back to minutes rounds down, so 119999 ms gives 1.
TEST(SettingsTest, autoSaveInterval_neverWrapsAndZeroNeverFires)
{
    EXPECT_EQ(autoSaveIntervalMs(10), 600000);
    EXPECT_EQ(autoSaveIntervalMs(1), 60000);
    EXPECT_EQ(autoSaveIntervalMs(0), 0);
    EXPECT_EQ(autoSaveIntervalMs(-3), 0);
    EXPECT_EQ(autoSaveIntervalMs(INT32_MAX), INT_MAX);
    EXPECT_EQ(autoSaveMinutesOf(600000), 10);
    EXPECT_EQ(autoSaveMinutesOf(119999), 1);
}
