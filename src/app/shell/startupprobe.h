#pragma once

class QMainWindow;

namespace kiv::app {

class MainWindow;

// For the start-up benchmark: when the environment variable KIV_STARTUP_PROBE is set, prints
// "painted" on stdout once the window has been painted for the first time and "loaded" once the
// library is loaded and the library pane built, then closes the window. Does nothing otherwise.
void installStartupProbe(MainWindow &window);

} // namespace kiv::app
