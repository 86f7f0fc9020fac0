#pragma once

#include "charset.h"
#include "importmapping.h"
#include "separator.h"
#include "textformat.h"

#include "core/engine/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kiv::core {

// The sample of a text source that the field separation is guessed from: its lines from the
// beginning of the file, control bytes shown as ".", cut into pieces of 80 bytes.
struct TextSample {
    Status status;
    std::vector<std::string> pieces;
    bool everyLineHasTab = false;
    FormatProposal proposal;
    Charset charset = Charset::Windows1252; // what the file was read as
};
TextSample takeSample(const std::string &path, Charset charset);

// What the two preview lists of the wizard show for the beginning of a text source.
struct TextPreview {
    Status status;
    std::vector<std::string> records;              // the records as read
    std::vector<std::vector<std::string>> rows;    // the fields of the records the conditions take
    Charset charset = Charset::Windows1252;
    std::uint64_t replacedCharacters = 0;          // in the part that was read
};
TextPreview readTextPreview(const std::string &path, const TextFormat &format, const ImportMapping &mapping);

} // namespace kiv::core
