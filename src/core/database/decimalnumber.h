#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::core {

// A number as decimal digits, so that rounding for display happens on the digits a person reads
// (1.005 shows as 1.01 with two decimals) and exact values (currency, 64-bit integers, decimal
// columns) are never squeezed through a double.
struct DecimalNumber {
    bool negative = false;
    std::string digits; // '0'-'9' without leading or trailing zeros; empty for zero
    int exponent = 0;   // value = 0.digits x 10^exponent

    bool isZero() const { return digits.empty(); }

    // Keeps the digits down to 10^-decimals, rounding half away from zero.
    DecimalNumber roundedToDecimals(int decimals) const;
    // Keeps `count` significant digits (at least one), rounding half away from zero.
    DecimalNumber roundedToSignificant(int count) const;

    // The digits in front of the point ("" for a value below one) and `decimals` digits after it.
    std::string integerDigits() const;
    std::string fractionDigits(int decimals) const;
};

// Fifteen significant digits, as many as a double holds reliably. Nothing for NaN and infinity.
std::optional<DecimalNumber> decimalFromDouble(double value);
// value / 10^scale, exactly.
DecimalNumber decimalFromInteger(std::int64_t value, int scale = 0);
// "[+-]digits[.digits][(e|E)[+-]digits]" with optional surrounding blanks; nothing otherwise.
std::optional<DecimalNumber> parseDecimal(std::string_view text);

} // namespace kiv::core
