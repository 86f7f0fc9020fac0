#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::core {

// A version is major shl 8 + minor, shown as major "." minor with at least two minor digits.
std::string versionToText(std::int32_t version);
std::int32_t textToVersion(std::string_view text);

} // namespace kiv::core
