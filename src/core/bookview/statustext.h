#pragma once

#include <string>
#include <string_view>

namespace kiv::core {

class Lexicon;

// Status bar panel 1 for a selected node: "Eintrag 3 von 10". `position` counts from 1 among the
// node's siblings; `topLevelCount` is the number of top-level nodes, for sub-entries too.
std::string entryPositionText(int position, int topLevelCount);

// The status text for the link under the mouse, given the one shown before: empty when there is
// no link, "Buchname -> Titel" for a link to an existing entry, the target itself for an address
// or a file (a file name may well begin with a digit), and the previous text for a number that
// names no entry.
std::string statusTextForLink(const Lexicon &lexicon, std::string_view hyperlink, std::string_view previous);

} // namespace kiv::core
