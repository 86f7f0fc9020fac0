/*
 * Builds the shared parts around the main window and tells which page the stack currently shows.
 */
#include "shellparts.h"

#include "app/bookview/lexiconframe.h"

#include <QMainWindow>
#include <QStackedWidget>

namespace kiv::app {

ShellParts::ShellParts(QMainWindow *mainWindow) : window(mainWindow), prompts(mainWindow) {}

bool ShellParts::bookViewShown() const { return pages->currentWidget() == lexiconFrame; }

} // namespace kiv::app
