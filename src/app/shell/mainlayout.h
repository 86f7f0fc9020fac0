#pragma once

namespace kiv::app {

struct ShellParts;

// The window's client area: the control bar with the tool bar on top; below it the library pane
// beside a column of the search bar (hidden at first) over the pages (the start picture, the
// book view and a blank page), the start picture on display. Fills the widgets into `parts`;
// `parts.actions` must exist.
void buildMainLayout(ShellParts &parts);

} // namespace kiv::app
