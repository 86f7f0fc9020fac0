/*
 * Implements rounding, digit extraction and conversions of DecimalNumber on its digit string. Each
 * number it builds goes through normalise, so zero has no digits, no sign and exponent 0, and
 * equal values have equal forms. roundDigits is the single rounding step behind both rounding
 * methods, and parsing, the double conversion and the integer conversion all end in normalise.
 */
#include "core/database/decimalnumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kiv::core {
namespace {

// Leading zeros move the exponent, while trailing ones do not change the value: "0012" with
// exponent 4 (that is 12) becomes "12" with exponent 2.
void normalise(DecimalNumber &d)
{
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    d.exponent -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) {
        d.exponent = 0;
        d.negative = false;
    }
}

// Keeps the first `keep` digits; the digit after them decides (half away from zero).
DecimalNumber roundDigits(const DecimalNumber &d, long keep)
{
    if (d.isZero() || keep >= static_cast<long>(d.digits.size()))
        return d;
    DecimalNumber r = d;
    // A negative keep means the deciding digit lies left of the first stored digit and is an
    // implied zero, so the result is zero. Example: 0.0004 rounded to two decimals gives keep -1.
    if (keep < 0) {
        r.digits.clear();
        normalise(r);
        return r;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    r.digits.resize(static_cast<std::size_t>(keep));
    // Carries through trailing nines; if every kept digit was a nine, the number gains a leading 1
    // and the exponent grows. Example: 9.96 to one decimal keeps "99", which carries to "100" with
    // exponent 2, that is 10.
    if (up) {
        long i = keep - 1;
        while (i >= 0 && r.digits[static_cast<std::size_t>(i)] == '9') {
            r.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            r.digits.insert(r.digits.begin(), '1');
            ++r.exponent;
        } else {
            ++r.digits[static_cast<std::size_t>(i)];
        }
    }
    normalise(r);
    return r;
}

} // namespace

// keep counts digits from the first one, so it is the places in front of the point plus decimals.
// Example: 1.005 has digits "1005" and exponent 1, so two decimals give keep 3, and its '5' rounds
// up to 1.01.
DecimalNumber DecimalNumber::roundedToDecimals(int decimals) const
{
    return roundDigits(*this, static_cast<long>(exponent) + decimals);
}

DecimalNumber DecimalNumber::roundedToSignificant(int count) const
{
    return roundDigits(*this, count < 1 ? 1 : count);
}

// Pads with zeros where the exponent reaches past the stored digits: "12" with exponent 4 gives
// "1200".
std::string DecimalNumber::integerDigits() const
{
    if (exponent <= 0)
        return {};
    std::string out = digits.substr(0, static_cast<std::size_t>(exponent));
    out.resize(static_cast<std::size_t>(exponent), '0');
    return out;
}

std::string DecimalNumber::fractionDigits(int decimals) const
{
    std::string out;
    out.reserve(static_cast<std::size_t>(decimals > 0 ? decimals : 0));
    // Positions before the first digit or after the last are implied zeros: 0.012 ("12", exponent
    // -1) with three decimals gives "012".
    for (int i = 0; i < decimals; ++i) {
        const long index = static_cast<long>(exponent) + i; // digit index of 10^-(i+1)
        out.push_back(index >= 0 && index < static_cast<long>(digits.size()) ? digits[static_cast<std::size_t>(index)]
                                                                               : '0');
    }
    return out;
}

std::optional<DecimalNumber> decimalFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[40];
    // %.14e writes one digit before the point and fourteen after, fifteen significant digits, in a
    // form parseDecimal accepts.
    std::snprintf(buf, sizeof buf, "%.14e", value);
    return parseDecimal(buf);
}

DecimalNumber decimalFromInteger(std::int64_t value, int scale)
{
    DecimalNumber d;
    d.negative = value < 0;
    // The magnitude as unsigned, so that the smallest 64-bit value survives.
    std::uint64_t magnitude = d.negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    while (magnitude > 0) {
        d.digits.insert(d.digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    }
    // scale moves the point left: 12345 with scale 4 gives exponent 1, that is 1.2345.
    d.exponent = static_cast<int>(d.digits.size()) - scale;
    normalise(d);
    return d;
}

std::optional<DecimalNumber> parseDecimal(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    DecimalNumber d;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        d.negative = text[i++] == '-';
    bool anyDigit = false;
    // pointShift counts the digits before the point and becomes the exponent. Example: "12.5e-3"
    // gives digits "125" and exponent 2 - 3 = -1, that is 0.0125.
    int pointShift = 0;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            d.digits.push_back(c);
            if (!seenPoint)
                ++pointShift;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    // ".5" and "5." are accepted, a lone sign or point is not.
    if (!anyDigit)
        return std::nullopt;
    long exponent = pointShift;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        // An "e" must be followed by digits. "1e" and "1e+" are rejected here, and "1ex" by the
        // final check.
        if (i == text.size())
            return std::nullopt;
        long e = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            e = e * 10 + (text[i] - '0');
            if (e > 100000) // far beyond any stored number; also keeps the arithmetic small
                return std::nullopt;
        }
        exponent += negativeExponent ? -e : e;
    }
    if (i != text.size())
        return std::nullopt;
    d.exponent = static_cast<int>(exponent);
    normalise(d);
    return d;
}

} // namespace kiv::core
