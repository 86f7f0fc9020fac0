#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

// The entities of the topic markup: "&nbsp;" (a blank), "&lt;", "&gt;" and "&amp;", names in any
// letter case. Any other "&" is an ordinary character.
//
// Returns the length of the entity that starts at `pos` (an "&"), or 0 when none does;
// `decoded` receives its character.
std::size_t entityAt(std::string_view text, std::size_t pos, char *decoded = nullptr);

// Replaces every entity by its character and leaves everything else as it stands.
std::string decodeEntities(std::string_view text);

} // namespace kiv::core
