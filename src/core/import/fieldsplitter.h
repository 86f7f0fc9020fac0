#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::core {

// A text record always has five fields.
inline constexpr int kTextFieldCount = 5;
using FieldWidths = std::array<int, kTextFieldCount>;

// Five fields of at most width[n] bytes each, one after the other. A width of 0 or below gives
// an empty field; a negative width moves the next start back, though never before the first byte.
void splitFixed(std::string_view record, const FieldWidths &widths, std::vector<std::string> &fields);

// Five fields cut at the separator bytes, taken literally; an empty separator leaves the whole
// record in field 1. Whatever follows the fifth field is dropped.
void splitSeparated(std::string_view record, std::string_view separator, std::vector<std::string> &fields);

// The same for fields that may be written in double quotes, as spreadsheet programs write them:
// a quoted field may hold the separator and line breaks, and "" stands for one quote.
void splitQuoted(std::string_view record, std::string_view separator, std::vector<std::string> &fields);

// Whether the record ends inside a quoted field, so that its line break belongs to the field.
bool endsInsideQuotes(std::string_view record, std::string_view separator);

} // namespace kiv::core
