#pragma once

#include "status.h"

#include <string>
#include <string_view>

namespace kiv::core {

class Book;

// One line per entry that is not deleted: title, separator, text, CR LF; no quoting. Writes a
// temporary file beside fileName and renames it over, so a failure leaves an older file whole.
Status exportText(const Book &book, const std::string &fileName, std::string_view separator);

// The same lines as CSV, so that a spreadsheet reads one entry per row whatever the texts hold:
// a field holding the separator, a double quote, CR or LF is put in double quotes, with every
// double quote in it doubled. Other bytes, umlauts included, are written as they are.
Status exportCsv(const Book &book, const std::string &fileName, std::string_view separator);

// Appends one ForumEntry per complete message of a forum thread text. When the file cannot be
// read or the book is full, the entries appended until then stay.
Status readForumText(Book &book, const std::string &fileName);

} // namespace kiv::core
