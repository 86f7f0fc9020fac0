#pragma once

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
    std::string iniPath;
    std::string saveName;
    // import only: the target and its mode
    std::string target;
    core::ImportMode mode = core::ImportMode::NewBook;
    bool targetGiven = false;
};

ImportOptions parseImportOptions(const std::vector<std::string> &args, bool withTarget, const char *usage);

// Applies the sample's proposal when no separator was given and saves the setting when asked
// (a failed save is reported on stderr; the command goes on).
void finishImportOptions(ImportOptions &options, const std::string &command);

} // namespace kiv::tool
