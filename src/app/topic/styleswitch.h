#pragma once

#include "core/topic/richtext.h"

namespace kiv::app {

class HelpRichEdit;
enum class StyleSwitch;

// The formatting bar's view of the text part: the attributes of the selection, where with
// nothing selected the style is the one the next typed character gets.
core::SelectionFormat selectionAttributes(HelpRichEdit &edit);

enum class StyleSwitched { Nothing, TypingStyle, Selection };
// Switches bold or italic the way the bar's buttons do: of the selection, or with nothing
// selected, of what is typed next. Says what changed; nothing in a read-only text.
StyleSwitched applyStyleSwitch(HelpRichEdit &edit, StyleSwitch style);

} // namespace kiv::app
