#pragma once

#include "charset.h"
#include "fieldsplitter.h"

#include <string>

namespace kiv::core {

// How a text source is cut into records and fields: the controls of the wizard's steps 1 and 2.
struct TextFormat {
    bool keywordRecords = false; // records separated by a byte instead of one per line
    std::string keyword;         // separator notation, as typed; only its first byte counts
    bool ignoreFirst = false;
    bool fixedWidths = false;
    std::string separator = ";"; // as typed; see fieldSeparatorBytes
    FieldWidths widths{20, 20, 20, 20, 20};
    bool quotes = false; // fields in double quotes may hold separators and line breaks
    Charset charset = Charset::Automatic;
};

// A preview reads records until the reader has passed this offset.
inline constexpr std::int64_t kPreviewBytes = 20000;

} // namespace kiv::core
