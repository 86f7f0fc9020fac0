#pragma once

#include "core/engine/status.h"

#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

class Book;

// The rules of "Speichern unter...": the save dialog's filters, the extension a name typed
// without one gets, and which writer runs for a name.

struct SaveAsFilter {
    std::string description; // Windows-1252, e.g. "Textdatei (*.txt)"
    std::string pattern;     // "*.txt"
    std::string extension;   // ".txt", added to a name typed without extension
};

// "KiV! Datenbank" (*.kiv), "Textdatei (*.txt)", "Textdatei (*.csv)", in the dialog's order.
const std::vector<SaveAsFilter> &saveAsFilters();

// The name as chosen, or with the extension of filter `filterIndex` when its file name has none
// ("Kopie" with the text filter gives "Kopie.txt"). An index outside the list adds nothing.
std::string withSaveAsExtension(const std::string &fileName, int filterIndex);

enum class SaveAsKind {
    BookCopy, // the book format
    Text,     // one line per entry: title, separator, text
    Csv,      // the same lines with CSV quoting
};

// Only the name decides, not the chosen filter. ".kiv" counts in any letter case: a text file
// named "Kopie.KIV" would sit in a library folder as a damaged book. ".csv" in any case too, as
// spreadsheets take it.
SaveAsKind saveAsKind(const std::string &fileName);

// Writes the book in its own format to `fileName`. A book without a file takes this one as its
// own. Otherwise, when `fileName` is another file, the book keeps its file and stays modified if
// it was: the copy does not save the book's own file, so its changes must still go there.
Status saveBookCopy(Book &book, const std::string &fileName);

// The writer for the name: saveBookCopy, or the text or CSV export with `separator`.
Status saveBookAs(Book &book, const std::string &fileName, std::string_view separator);

} // namespace kiv::core
