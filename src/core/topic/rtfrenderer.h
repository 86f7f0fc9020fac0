#pragma once

#include "formatstate.h"
#include "linklist.h"

#include <string>
#include <string_view>

namespace kiv::core {

// The RTF fragment of an entry text for the help-source export, e.g. "{\pard\f1\fs20{...}}".
// It expects the surrounding document to define font 1. `links` (may be null) receives the
// links with offsets into the fragment.
std::string markupToRtf(std::string_view markup, const CharFormat &baseFont, LinkList *links,
                        const TopicRequestProc &request);

// Appends `markup` rendered as RTF with `state` to `output`.
void renderRtf(std::string &output, std::string_view markup, const FormatState &state,
               const TopicRequestProc &request, LinkList *links);

// Appends plain text to RTF as it stands, 8-bit characters included; only the three characters
// that RTF reads as syntax are escaped, so that a backslash or brace cannot break the file.
void appendRtfText(std::string &out, std::string_view text);

} // namespace kiv::core
