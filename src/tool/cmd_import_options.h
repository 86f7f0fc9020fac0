#pragma once

#include "core/database/numberformat.h"
#include "core/import/importjob.h"
#include "core/import/importsettings.h"

#include <string>
#include <vector>

namespace kiv::tool {

// The options that `import` and `import-preview` share, each as the wizard's control of the same
// meaning, parsed from the arguments after SOURCE. Unknown options are a ToolError.
struct ImportOptions {
    std::string source;
    core::ImportSetting setting;
    bool separatorGiven = false; // otherwise the proposal of the sample decides
    // A database source: the table (setting.table) is read, and its fields run to 100. Until the
    // table's columns are known the mapping holds 100 fields with a table's defaults.
    bool database = false;
    int highestFieldGiven = 0;
    core::NumberSeparators separators;
    std::string iniPath;
    std::string saveName;
    // import only: the target and its mode
    std::string target;
    core::ImportMode mode = core::ImportMode::NewBook;
    bool targetGiven = false;
};

ImportOptions parseImportOptions(const std::vector<std::string> &args, bool withTarget, const char *usage);

// Whether a source file is read as a database by its name.
bool isDatabaseSource(const std::string &path);

// A database source's mapping cut to the table's columns; a field option beyond them is a ToolError.
void fitDatabaseFields(ImportOptions &options, std::size_t columnCount);

// Applies the sample's proposal when no separator was given and saves the setting when asked
// (a failed save is reported on stderr; the command goes on).
void finishImportOptions(ImportOptions &options, const std::string &command);

} // namespace kiv::tool
