#pragma once

#include "core/engine/entryid.h"
#include "richtext.h"

#include <functional>
#include <string>

namespace kiv::core {

// What the renderers carry down into a tag's content; each tag changes a copy.
struct FormatState {
    int size = 10;
    CharStyle style;
    Color color;
    Alignment alignment = Alignment::Left;
    Numbering numbering = Numbering::None;
};

inline FormatState startState(const CharFormat &baseFont)
{
    return FormatState{baseFont.size, baseFont.style, baseFont.color, Alignment::Left, Numbering::None};
}

// Asks the owner for the title (`caption`) and text of an entry. The renderers call it for an
// entry-title tag with `caption` preset to the tag's digits and use only the caption it returns;
// the topic panel adds itself as the sender of its own event.
using TopicRequestProc = std::function<void(EntryID id, std::string &caption, std::string &text)>;

} // namespace kiv::core
