#pragma once

namespace kiv::core {

class Lexicon;
class NavigationHistory;
class SettingsStore;

// The back and forward lists across runs. EntryIDs hold for one run only, so an item is kept as
// the file name of its book (without the folder) and the entry's title, in the section "History".

// Writes the lists; items that name no live entry of a book with a file are left out.
void saveHistory(const NavigationHistory &history, const Lexicon &lexicon, SettingsStore &store);

// Reads the lists back once the library is loaded: each item names the first entry that is not
// deleted with that title in the listed book of that file name; items that find none are dropped.
// Nothing stored, nothing restored.
void restoreHistory(NavigationHistory &history, const Lexicon &lexicon, SettingsStore &store);

} // namespace kiv::core
