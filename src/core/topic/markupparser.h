#pragma once

#include "formatstate.h"

#include <string_view>

namespace kiv::core {

enum class MarkupTag { Link, Bold, Italic, Small, Center, Bullet, RightAlign, Heading };

// Receives the pieces of a markup text in order; the display and the RTF renderer each supply one.
class MarkupSink {
public:
    virtual ~MarkupSink() = default;

    // Text to write with `state`. `endsContent` marks the last plain piece of a tag's content
    // (or of the whole text), after which the display applies the paragraph attributes.
    virtual void text(std::string_view text, const FormatState &state, bool endsContent) = 0;
    virtual void link(std::string_view text, std::string_view target, const FormatState &state) = 0;
    virtual void lineBreak(const FormatState &state) = 0;
    virtual void focusMark(std::string_view tagText, const FormatState &state) = 0;
    // A content (or the whole text) ended with a link, an entry title, a focus mark or a literal
    // "<": the display gives the paragraph the attributes, as after a last plain piece.
    virtual void endContent(const FormatState &) {}
    // Around the content of a tag with content (the link's content goes to link() instead).
    virtual void enter(MarkupTag) {}
    virtual void leave(MarkupTag) {}
    // Whether a heading must start on a new paragraph first.
    virtual bool breakBeforeHeading() { return false; }
    // Comes right before the text() of a plain piece or the lineBreak() of a break tag that stands
    // outside every element, with the markup offsets [begin, end) of that piece or tag. The
    // paragraph breaks found there are where the markup can be cut.
    virtual void topLevelSource(std::size_t /*begin*/, std::size_t /*end*/) {}
};

// Whether the characters of `text` at `at` begin the name of a tag with content, a break or a
// focus mark (compared in upper case, a name only has to begin the tag).
bool startsTagName(std::string_view text, std::size_t at);

// The one parser of the topic markup. Tags nest as deep as the text is long, so it keeps its
// own stack instead of recursing, and it searches every closing tag only once, front to back.
void parseMarkup(std::string_view markup, const FormatState &state, const TopicRequestProc &request,
                 MarkupSink &sink);

} // namespace kiv::core
