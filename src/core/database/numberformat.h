#pragma once

#include "core/database/decimalnumber.h"

#include <optional>
#include <string>
#include <string_view>

namespace kiv::core {

// The separators written into numbers: those of the user's regional settings, Windows-1252.
struct NumberSeparators {
    std::string decimal = ",";
    std::string thousands = ".";
};

// Formats a number with a picture such as "#,##0.00;(#,##0.00);0": up to three sections for
// positive, negative (written without its minus) and zero values; "0" a digit always written,
// "#" a digit written when significant, "." the decimal separator, a "," among the integer
// digits for thousands grouping, "E+"/"E-" with "0"s for an exponent, text in quotes and every
// other character copied. Rounds half away from zero to the digits shown. Nothing when the
// number cannot be shown (an exponent beyond any stored number).
std::optional<std::string> formatNumber(const DecimalNumber &value, std::string_view format,
                                        const NumberSeparators &separators);

// The plain text of a number: all its digits, no grouping, the decimal separator given.
std::string plainNumberText(const DecimalNumber &value, const NumberSeparators &separators);

} // namespace kiv::core
