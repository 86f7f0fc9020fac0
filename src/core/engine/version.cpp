/*
 * Converts between a packed version number and its text form. The major part sits in the bits
 * above the low eight and the minor part in the low eight, so the value is major * 256 + minor.
 * When parsing, a missing or malformed major gives 1 and a missing or malformed minor gives 0.
 */
#include "version.h"

#include <charconv>

namespace kiv::core {
namespace {

// A whole decimal number (an optional sign, then digits), or `fallback`.
std::int32_t decimalOr(std::string_view text, std::int32_t fallback)
{
    if (text.empty())
        return fallback;
    std::int32_t value = 0;
    const char *first = text.data();
    const char *last = text.data() + text.size();
    // from_chars accepts a minus sign but not a plus, so a leading plus is stepped over by hand; a
    // text of only "+" then fails through the first == last test.
    if (*first == '+')
        ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || first == last)
        return fallback;
    return value;
}

} // namespace

std::string versionToText(std::int32_t version)
{
    const std::int32_t minor = version & 255;
    const std::int32_t major = static_cast<std::int32_t>(static_cast<std::uint32_t>(version) >> 8);
    std::string text = std::to_string(major) + ".";
    if (minor < 10)
        text += '0';
    return text + std::to_string(minor);
}

std::int32_t textToVersion(std::string_view text)
{
    const size_t p = text.find('.');
    std::string_view majorText = p == std::string_view::npos ? std::string_view() : text.substr(0, p);
    // Without a dot the whole text is the minor part and the major falls back to 1: "7" gives 1 *
    // 256 + 7 = 263, which versionToText shows as "1.07".
    std::string_view minorText = p == std::string_view::npos ? text : text.substr(p + 1, 99);
    const std::int64_t major = decimalOr(majorText, 1);
    const std::int64_t minor = decimalOr(minorText, 0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(major * 256 + minor));
}

} // namespace kiv::core
