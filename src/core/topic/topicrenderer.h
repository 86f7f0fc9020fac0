#pragma once

#include "formatstate.h"
#include "linklist.h"
#include "richtext.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace kiv::core {

// The display renderer: writes topic markup into a rich-text widget and records its links.

// A paragraph break of a markup text that stands outside every element: a break tag or a raw
// line break at the markup offsets [begin, end). Paragraph `paragraph` of the display starts
// right after it. What comes before such a break renders the same whatever follows it, and what
// comes after it whatever precedes it (up to the breaks a heading takes from its neighbours).
struct MarkupCut {
    std::size_t begin = 0;
    std::size_t end = 0;
    int paragraph = 0;
};

// Shows a whole entry text: empties the widget (and `links`), renders, makes the text end with
// an empty paragraph unless it is empty, and leaves the caret at 0. `links` and `request` may
// be null/empty. `cuts`, when given, receives the breaks of `markup` outside every element, in
// order.
void renderTopic(std::string_view markup, const CharFormat &baseFont, RichText &widget, LinkList *links,
                 const TopicRequestProc &request, std::vector<MarkupCut> *cuts = nullptr);

// Appends `markup` rendered with `state`.
void renderMarkup(RichText &widget, std::string_view markup, const FormatState &state,
                  const TopicRequestProc &request, LinkList *links);

// Appends `text` with the given attributes.
void appendRun(RichText &widget, std::string_view text, int size, CharStyle style, Color color);

// Appends `text` blue and underlined and records it as a link to `target`.
void appendLink(RichText &widget, std::string_view text, std::string_view target, int size, CharStyle style,
                LinkList *links);

} // namespace kiv::core
