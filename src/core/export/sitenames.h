#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// A piece of a file name made from Windows-1252 text that every file system takes: lower-case
// ASCII letters, digits and single dashes, umlauts spelt out, at most `maxLength` characters,
// never empty (`fallback` instead).
std::string safeNamePart(std::string_view text, std::size_t maxLength = 40, std::string_view fallback = "x");

// Text for HTML content or a quoted attribute, still Windows-1252.
std::string escapeHtml(std::string_view text);

} // namespace kiv::core
