#pragma once

#include "formatstate.h"

#include <string>
#include <string_view>

namespace kiv::core {

// The markup to store for an entry whose stored text `stored` was shown, edited and converted
// back to `edited` (richTextToMarkup of the edited display). The display cannot tell every
// spelling apart ("<BR>" and "<br>", a raw line break and "<br>", one final break and two), so
// the converted markup alone would change parts the user never touched. Here every paragraph the
// user left as it was keeps its stored bytes, the end of the text included; the paragraphs in
// between come from `edited`. What is returned always shows as `edited` shows; when no such
// splice does, it is `edited` itself. `request` answers entry-title tags as the display did.
// Renders and converts the texts a few times in memory: linear, a few times a conversion.
std::string mergeEdit(std::string_view stored, std::string_view edited, const TopicRequestProc &request);

} // namespace kiv::core
