#pragma once

#include "linklist.h"
#include "richtext.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kiv::core {

// Turns an edited rich text back into topic markup: bold, italic, small text, headings,
// paragraph alignment, bullets and the links to files and addresses made by hand. Entry links
// and "http://" / "mailto:" text are written as plain text, since the display finds them again.
// Every "<" and "&" of the text is written as "&lt;" and "&amp;", so that the next display shows
// exactly the characters on screen now. Rendering what it returns and converting again gives the
// same markup.
//
// Runs in time linear in the text: it walks runs of equal attributes. Moves the selection and
// leaves the caret at the end. `baseSize` is the panel's text size, against which small text
// (one point less) and headings (bold, two points more) are told apart; `links` may be null.
// `paragraphEnds`, when given, receives for each paragraph of the widget where its markup ends
// in the result, the break written after it included.
std::string richTextToMarkup(RichText &widget, int baseSize, const LinkList *links,
                             std::vector<std::size_t> *paragraphEnds = nullptr);

} // namespace kiv::core
