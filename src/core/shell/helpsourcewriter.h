#pragma once

#include "core/engine/status.h"

#include <string>

namespace kiv::core {

class Book;

// The help-source export: an RTF topic file for a help compiler, one topic per entry that is not
// deleted, with the entry's position as context number, its title in a footnote and as heading,
// and its text as the RTF fragment of the markup. Lines end in CR LF; text stays Windows-1252.
//
// Titles are escaped like entry texts ("\\", "\{", "\}"), so a brace in a title cannot end a
// footnote early and break every topic after it. A page break stands between two topics, never
// before the first one written, so a deleted first entry does not leave an empty page.

// "help" + the book file's name with its extension + ".rtf", in the book file's folder:
// "/b/Medizin.kiv" gives "/b/helpMedizin.kiv.rtf". Empty when the book has no file name.
std::string helpSourcePath(const std::string &bookFileName);

// The whole topic file.
std::string helpSource(const Book &book);

// Writes helpSource(book) to helpSourcePath(book.fileName), creating the folder if needed. The
// file is written through a temporary file, so a failure leaves an older help file whole.
Status writeHelpSource(const Book &book);

} // namespace kiv::core
