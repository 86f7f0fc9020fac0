/*
 * Turns database values into entry-field text. Numeric kinds become a DecimalNumber through
 * numberOf, and go through formatNumber when a format is given. Every kind otherwise has a fixed
 * rendering. Dates are day serials, shifted by kEpochOffset and split by civilFromDays into day,
 * month and year. generalNumberText switches to exponent form for magnitudes outside a fixed
 * range.
 */
#include "core/database/valueformat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kiv::core {
namespace {

// Days since 1.1.1970 to a civil date, in the proleptic Gregorian calendar.
void civilFromDays(std::int64_t z, std::int64_t &year, unsigned &month, unsigned &day)
{
    z += 719468;
    // Floor division, so day counts below the start of the era fall into the previous era rather
    // than being rounded toward zero.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March (0 gives 3), so January and February come out as 11 and 12 and
    // belong to the next year, hence the +1 below.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

// 30.12.1899 counted from 1.1.1970.
constexpr std::int64_t kEpochOffset = -25569;

std::string generalNumberText(const DecimalNumber &d, const NumberSeparators &sep)
{
    // Very large and very small magnitudes read better with an exponent, as a calculator shows them.
    if (!d.isZero() && (d.exponent > 15 || d.exponent < -4)) {
        // One "#" per stored digit after the first, so no digit is rounded away; five digits give
        // "0.####E+0". If formatNumber cannot show it, the plain text is used.
        const std::string pattern = "0." + std::string(d.digits.size() > 1 ? d.digits.size() - 1 : 0, '#') + "E+0";
        if (auto text = formatNumber(d, pattern, sep))
            return *text;
    }
    return plainNumberText(d, sep);
}

} // namespace

std::optional<std::string> dateText(double serial)
{
    // The bound keeps the cast to a 64-bit day count in range; it already reaches past year 9999,
    // and the exact cut is the year check below.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6)
        return std::nullopt;
    auto days = static_cast<std::int64_t>(std::trunc(serial));
    // The fraction is taken as a magnitude, so -1.25 gives day -1 at 06:00:00, which is 29.12.1899
    // 06:00:00.
    const double fraction = std::fabs(serial - static_cast<double>(days));
    auto seconds = static_cast<std::int64_t>(std::llround(fraction * 86400.0));
    // Rounding can reach a whole day: a fraction of 0.9999999 rounds to 86400 seconds and becomes
    // 00:00:00 of the next day, shown as a date alone.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilFromDays(days + kEpochOffset, year, month, day);
    if (year < 1 || year > 9999)
        return std::nullopt;
    char buf[48];
    if (seconds == 0)
        std::snprintf(buf, sizeof buf, "%u.%u.%04lld", day, month, static_cast<long long>(year));
    else
        std::snprintf(buf, sizeof buf, "%u.%u.%04lld %02lld:%02lld:%02lld", day, month, static_cast<long long>(year),
                      static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                      static_cast<long long>(seconds % 60));
    return std::string(buf);
}

std::optional<DecimalNumber> numberOf(const DbValue &value)
{
    switch (value.kind) {
    case DbValueKind::Integer:
        return decimalFromInteger(value.integer);
    case DbValueKind::Currency:
        return decimalFromInteger(value.integer, 4);
    case DbValueKind::Real:
        return decimalFromDouble(value.real);
    case DbValueKind::Decimal:
    case DbValueKind::Text:
        // Both are read from their text; text that does not parse as a number gives nothing.
        return parseDecimal(value.text);
    default:
        return std::nullopt;
    }
}

std::string formatDbValue(const DbValue &value, std::string_view format, const NumberSeparators &separators)
{
    // The format is used only when the value yields a number and formatNumber can show it;
    // otherwise the value falls through to the rendering of its kind.
    if (!format.empty()) {
        if (auto number = numberOf(value))
            if (auto text = formatNumber(*number, format, separators))
                return *text;
    }
    switch (value.kind) {
    case DbValueKind::Null:
        return {};
    case DbValueKind::Text:
        return value.text;
    case DbValueKind::Boolean:
        return value.integer ? "Ja" : "Nein";
    case DbValueKind::Date:
        // A serial outside the years 1 to 9999 still shows as a number; a value that cannot be
        // turned into a number shows nothing.
        if (auto text = dateText(value.real))
            return *text;
        if (auto number = decimalFromDouble(value.real))
            return generalNumberText(*number, separators);
        return {};
    case DbValueKind::Binary:
        // Binary data shows only its byte count, never its content.
        return "(Bin\xE4rdaten, " + std::to_string(value.text.size()) + " Bytes)";
    case DbValueKind::Integer:
    case DbValueKind::Currency:
    case DbValueKind::Real:
    case DbValueKind::Decimal:
        if (auto number = numberOf(value))
            return generalNumberText(*number, separators);
        // A numeric value that yields no number keeps its stored text.
        return value.text;
    }
    // Kinds not handled by the switch give empty text.
    return {};
}

} // namespace kiv::core
