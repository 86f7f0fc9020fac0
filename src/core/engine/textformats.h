#pragma once

#include "status.h"

#include <string>
#include <string_view>

namespace kiv::core {

class Book;

// One line per entry that is not deleted: title, separator, text, CR LF; no quoting.
Status exportText(const Book &book, const std::string &fileName, std::string_view separator);

// Appends one ForumEntry per complete message of a forum thread text.
Status readForumText(Book &book, const std::string &fileName);

} // namespace kiv::core
