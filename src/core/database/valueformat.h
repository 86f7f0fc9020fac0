#pragma once

#include "core/database/dbvalue.h"
#include "core/database/numberformat.h"

#include <optional>
#include <string>
#include <string_view>

namespace kiv::core {

// "d.m.yyyy", with " hh:mm:ss" unless the time is midnight, for a day count since 30.12.1899
// whose fraction is the time of day (also for negative counts, where the fraction still counts
// forward from the day's start). Nothing outside the years 1 to 9999.
std::optional<std::string> dateText(double serial);

// The text a value gives an entry field, Windows-1252. A non-empty `format` applies to numbers
// (and to text that reads as a number); a value it cannot format keeps its plain text. Dates
// read "d.m.yyyy[ hh:mm:ss]", booleans "Ja"/"Nein", NULL is empty.
std::string formatDbValue(const DbValue &value, std::string_view format, const NumberSeparators &separators);

// The exact number a numeric value holds, when it holds one.
std::optional<DecimalNumber> numberOf(const DbValue &value);

} // namespace kiv::core
