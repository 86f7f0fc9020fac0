#pragma once

#include "importmapping.h"
#include "inifile.h"
#include "textformat.h"

#include "core/engine/status.h"

#include <string>
#include <vector>

namespace kiv::core {

// A saved way of reading and mapping a source, as the wizard's controls hold it.
struct ImportSetting {
    bool database = false; // "RowsMethod" "ADO"
    std::string table;     // database source: the table read
    TextFormat format;     // text source
    ImportMapping mapping;
};

inline constexpr const char *kImportSettingsSection = "ImportSettings";

// The directory of saved settings: section "ImportSettings", one key per setting (its number),
// the value its name, in file order.
struct SettingsDirectory {
    struct Item {
        int number = 0;
        std::string name;
    };
    Status status; // a key that is not a number makes the directory unusable
    std::vector<Item> items;
    // The item of a name, compared ignoring the case of "a" to "z"; nullptr when absent.
    const Item *find(std::string_view name) const;
};
SettingsDirectory readSettingsDirectory(const IniFile &ini);

// Writes the setting under `name` (a setting of that name, in any case, is overwritten and takes
// the name as typed now; a new one takes the smallest free number). An empty name is refused.
Status saveImportSetting(IniFile &ini, const std::string &name, const ImportSetting &setting);

// The setting of `name`. `fieldCount` is the number of fields of a database source (a text
// source always has five). Missing keys give their defaults.
struct LoadedSetting {
    Status status;
    bool found = false;
    ImportSetting setting;
};
LoadedSetting loadImportSetting(const IniFile &ini, const std::string &name, int databaseFieldCount = 5);

// Every saved setting of a settings file given as bytes, as the menu would list and load them;
// the entry point for fuzzing the settings reader. Never fails: problems end up in the statuses.
struct SettingsFileContents {
    SettingsDirectory directory;
    std::vector<LoadedSetting> settings; // in directory order
};
SettingsFileContents readImportSettingsBytes(std::string_view bytes);

// "kiv.ini" in the program's folder (given with its trailing separator).
std::string importSettingsPath(const std::string &programFolder);

} // namespace kiv::core
