#pragma once

#include "linklist.h"
#include "richtext.h"

#include <string>

namespace kiv::core {

// Turns an edited rich text back into topic markup: bold, italic, paragraph alignment, bullets
// and the links to files and addresses made by hand. Entry links and "http://" / "mailto:"
// text are written as plain text, since the display finds them again; sizes are not written.
// Characters that the display would read as an entity are written so that they show as typed
// ("&lt;" typed becomes "&amp;lt;"); typed tags stay tags.
//
// Runs in time linear in the text: it walks runs of equal attributes. Moves the selection and
// leaves the caret at the end. `baseSize` is the panel's text size; `links` may be null.
std::string richTextToMarkup(RichText &widget, int baseSize, const LinkList *links);

} // namespace kiv::core
