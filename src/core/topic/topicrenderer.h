#pragma once

#include "formatstate.h"
#include "linklist.h"
#include "richtext.h"

#include <string_view>

namespace kiv::core {

// The display renderer: writes topic markup into a rich-text widget and records its links.

// Shows a whole entry text: empties the widget (and `links`), renders, makes the text end with
// an empty paragraph unless it is empty, and leaves the caret at 0. `links` and `request` may
// be null/empty.
void renderTopic(std::string_view markup, const CharFormat &baseFont, RichText &widget, LinkList *links,
                 const TopicRequestProc &request);

// Appends `markup` rendered with `state`.
void renderMarkup(RichText &widget, std::string_view markup, const FormatState &state,
                  const TopicRequestProc &request, LinkList *links);

// Appends `text` with the given attributes.
void appendRun(RichText &widget, std::string_view text, int size, CharStyle style, Color color);

// Appends `text` blue and underlined and records it as a link to `target`.
void appendLink(RichText &widget, std::string_view text, std::string_view target, int size, CharStyle style,
                LinkList *links);

} // namespace kiv::core
