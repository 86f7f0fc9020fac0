#pragma once

#include "status.h"

#include <string>

namespace kiv::core {

class Book;

// Keeps the file at path beside it as "NAME.kiv.defekt", or "NAME.kiv.defekt2" and so on when
// that name is taken: a new name for the same bytes, so nothing is copied. kept names it.
Status keepDamagedFile(const std::string &path, std::string &kept);
// Takes back a copy that keepDamagedFile made, after the save it guarded failed: the damaged
// file is still in its place then.
void discardKeptCopy(const std::string &kept);
// Whether two paths name the same existing file.
bool sameFile(const std::string &a, const std::string &b);

// Tells the user where the damaged file of the book went (Windows-1252).
std::string keptDamagedCopyMessage(const Book &book);

} // namespace kiv::core
