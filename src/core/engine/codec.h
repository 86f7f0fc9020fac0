#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// Windows-1252, the code page of every book file and of all text in the core.
// The five bytes without a Windows-1252 character (81, 8D, 8F, 90, 9D) map to the C1 controls
// of the same number, so that every byte survives a round trip.

std::string cp1252ToUtf8(std::string_view bytes);
std::u16string cp1252ToUtf16(std::string_view bytes);

// Characters without a Windows-1252 form become `replacement`; `lossless` (when given) tells
// whether that happened. Invalid UTF-8 counts as such a character.
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?', bool *lossless = nullptr);
std::string utf16ToCp1252(std::u16string_view utf16, char replacement = '?', bool *lossless = nullptr);

bool isValidUtf8(std::string_view bytes);

// A file name or path, in the file system's own bytes, as Windows-1252 text for a message: UTF-8
// is converted, bytes that are not valid UTF-8 are taken as 8-bit text already.
std::string fileSystemText(std::string_view bytes);

} // namespace kiv::core
