#pragma once

namespace kiv::app {

// The program speaks German whatever the system's language. Qt's own widgets mostly follow
// QLocale's default, but the file dialogs' date column asks the system locale, which Qt reads
// from the environment once. Called before the QApplication is made, this points the time
// category at German; an LC_ALL, which would override it, is handed down to LANG so that the
// other categories stay as the user set them.
void useGermanDatesInToolkitDialogs();

} // namespace kiv::app
