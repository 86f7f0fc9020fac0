#pragma once

#include "separator.h"

#include <string>
#include <vector>

namespace kiv::core {

// The proposal for the sample of a text source. `lines` are its raw lines as the reader returns
// them, `pieces` the 80-byte pieces guessFormat looks at.
//
// Most files get guessFormat's answer, as always. A file that writes fields in double quotes, as
// spreadsheet programs do, may hold line breaks, separators and the quote itself inside a field,
// so that its lines are no records and the common bytes of its lines mislead. For such a file the
// quote is never the separator; guessFormat's answer stays where it reads the records well with
// the quotes honoured, or where no quoted field spans lines. Otherwise the proposal is the
// separator that occurs outside the quotes of every record and right after every quoted field
// (a tab first, else the highest byte), with the quotes honoured; a file of one quoted column
// gets the empty separator, which keeps each record whole.
FormatProposal guessSampleFormat(const std::vector<std::string> &lines, const std::vector<std::string> &pieces,
                                 bool everyLineHasTab);

} // namespace kiv::core
