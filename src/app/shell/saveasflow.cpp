#include "saveasflow.h"

namespace kiv::app {

SaveAsUi defaultSaveAsUi() { return {}; }
void fileSaveAs(QWidget *, core::Book &, const SaveAsUi &) {}
std::optional<std::string> fileExportHelp(QWidget *, core::Book &, const SaveAsUi &) { return std::nullopt; }

} // namespace kiv::app
