#include "statustext.h"

#include "core/engine/lexicon.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace kiv::core {

// Plain counts, for example (3, 10) gives "Eintrag 3 von 10".
std::string entryPositionText(int position, int topLevelCount)
{
    return "Eintrag " + std::to_string(position) + " von " + std::to_string(topLevelCount);
}

std::string statusTextForLink(const Lexicon &lexicon, std::string_view hyperlink, std::string_view previous)
{
    if (hyperlink.empty())
        return {};
    // Anything not starting with a digit, such as an address, is shown as it is.
    if (hyperlink[0] < '0' || hyperlink[0] > '9')
        return std::string(hyperlink);
    const bool digitsOnly =
        std::all_of(hyperlink.begin(), hyperlink.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly)
        return std::string(hyperlink); // "3d-plan.pdf": a file, not an entry
    std::int64_t number = 0;
    // Parsed into 64 bits: a value over INT32_MAX is rejected by the check below, and a string too
    // long even for 64 bits sets ec. Either way the previous text is kept.
    const auto [stop, ec] = std::from_chars(hyperlink.data(), hyperlink.data() + hyperlink.size(), number);
    // A number too long for an EntryID names no entry either.
    if (ec == std::errc() && number > 0 && number <= INT32_MAX) {
        const auto id = static_cast<EntryID>(number);
        if (const Entry *entry = lexicon.entryOf(id))
            return lexicon.bookOf(id)->name + " -> " + entry->title;
    }
    // Reached for "0", for out-of-range numbers and for numbers naming no entry.
    return std::string(previous);
}

} // namespace kiv::core
