#pragma once

#include "core/engine/entryid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

class BacklinkIndex;
class Lexicon;

// One row of "Erwähnt in": an entry that links to the one on display. Texts in Windows-1252.
struct BacklinkRow {
    EntryID source = 0;
    std::int32_t symbol = 0;
    std::string bookName;
    std::string title;
    // A short plain-text excerpt around the first mention: the text before it, the linked word
    // as it stands in the text, the text after it.
    std::string before;
    std::string word;
    std::string after;
};

// The rows for `target`, in library order.
std::vector<BacklinkRow> backlinkRows(const Lexicon &lexicon, const BacklinkIndex &index, EntryID target);

} // namespace kiv::core
