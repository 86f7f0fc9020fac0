/*
 * Tests number formatting with pattern strings that hold digit placeholders, grouping, exponents,
 * sections and literal text. A table of cases turns each double into a decimal with
 * decimalFromDouble and then formats it with formatNumber, using a comma for decimals and a point
 * for grouping. The other tests pass different separators and build exact values from 64-bit
 * integers, so no rounding through a double takes place. They also check which texts parseDecimal
 * accepts, and that a huge exponent, NaN or infinity gives no result.
 */
#include "core/database/numberformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace kiv::core {
namespace {

// One table row holds the test name, the input as a double, the format pattern and the exact text
// expected with German separators.
struct FormatCase {
    const char *name;
    double value;
    const char *format;
    const char *expected;
};

// Makes gtest print a failing case by its name rather than by the raw bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class NumberFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatTest, formatsWithGermanSeparators)
{
    const FormatCase &c = GetParam();
    // The double becomes a decimal first, and a failed conversion stops the case before any
    // formatting.
    const auto number = decimalFromDouble(c.value);
    ASSERT_TRUE(number);
    // NumberSeparators takes the decimal separator first and the grouping one second, as the
    // expected texts show: 1234.5 with #,##0.00 gives 1.234,50.
    const auto text = formatNumber(*number, c.format, NumberSeparators{",", "."});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.expected);
}

// Expected texts round half away from zero on the decimal digits. For example, 9.9996 to four
// significant digits becomes 10.00, so the mantissa turns into 1,000 and the exponent moves up to
// 01. Likewise 1.005 gives 1,01 even though the nearest double lies just below 1.005.
const FormatCase kFormatCases[] = {
    // The eight formats the format box offers.
    {"zero_digits", 1234.5, "0", "1235"},
    {"two_decimals", 1234.5, "0.00", "1234,50"},
    {"parentheses_positive", 3, "0.00;(0.00)", "3,00"},
    {"parentheses_negative", -3, "0.00;(0.00)", "(3,00)"},
    {"grouping", 1234567.5, "#,##0", "1.234.568"},
    {"grouping_two_decimals", 1234.5, "#,##0.00", "1.234,50"},
    {"grouping_parentheses", -1234.5, "#,##0.00;(#,##0.00)", "(1.234,50)"},
    {"exponent_plus", 1234.5, "0.000E+00", "1,235E+03"},
    {"exponent_minus_positive", 1234.5, "#.###E-0", "1,235E3"},
    {"exponent_minus_negative_exponent", 0.00012345, "0.000E-00", "1,235E-04"},
    {"exponent_plus_small", 0.00012345, "0.000E+00", "1,235E-04"},
    {"exponent_zero", 0, "0.000E+00", "0,000E+00"},
    {"exponent_carry", 9.9996, "0.000E+00", "1,000E+01"},
    {"exponent_two_integer_places", 1234.5, "00.0E+0", "12,3E+2"},
    {"exponent_without_integer_places", 1234, ".00E+00", ",12E+04"},
    // Rounding half away from zero, on the digits a person reads.
    {"half_up", 2.5, "0", "3"},
    {"half_away_negative", -2.5, "0", "-3"},
    {"half_of_binary_fraction", 0.125, "0.00", "0,13"},
    {"decimal_half_not_binary", 1.005, "0.00", "1,01"},
    {"carry_into_new_digit", 999.996, "#,##0.00", "1.000,00"},
    {"below_half", 0.0049, "0.00", "0,00"},
    // Sections.
    {"zero_section", 0, "0.00;(0.00);\"null\"", "null"},
    {"rounds_to_zero_uses_zero_section", 0.004, "0.00;(0.00);-", "-"},
    {"negative_rounds_to_zero_has_no_sign", -0.004, "0.00", "0,00"},
    {"empty_negative_section_takes_minus", -7, "0.0;;zero", "-7,0"},
    {"single_section_minus", -1234.5, "#,##0.00", "-1.234,50"},
    // Digits written only when significant.
    {"hash_drops_zero_integer", 0.5, "#.##", ",5"},
    {"hash_drops_trailing_decimals", 1.5, "0.##", "1,5"},
    {"hash_no_point_without_decimals", 2, "#.##", "2"},
    {"zero_then_hash_decimals", 1.2, "0.0#", "1,2"},
    {"leading_zeros", 42, "00000", "00042"},
    {"overflow_digits_before_first_placeholder", 123456, "#0", "123456"},
    {"no_integer_placeholder", 12.5, ".00", "12,50"},
    // Other characters are copied.
    {"prefix_and_suffix", 12.5, "Preis: 0.00 EUR", "Preis: 12,50 EUR"},
    {"quoted_text", 5, "0 \"St.\"", "5 St."},
    {"literal_between_digits", 1234, "00-00", "12-34"},
    {"no_placeholder", 5, "Wert", "Wert"},
    {"large_grouping", 1e15, "#,##0", "1.000.000.000.000.000"},
    {"tiny", 1e-10, "0.00", "0,00"},
};

// The name generator gives each instance its case name, so the names in the table must be unique
// and valid as test identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, NumberFormatTest, testing::ValuesIn(kFormatCases),
                         [](const testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(NumberFormat, separatorsAreThoseGiven)
{
    // This value has three groups to separate and a third decimal to round away, so both
    // separators show up in the result.
    const auto n = decimalFromDouble(-1234567.891);
    ASSERT_TRUE(n);
    EXPECT_EQ(formatNumber(*n, "#,##0.00", NumberSeparators{".", ","}), "-1,234,567.89");
    // A separator may be more than one byte, as some locales group with a no-break space.
    EXPECT_EQ(formatNumber(*n, "#,##0.00", NumberSeparators{",", "\xA0"}), "-1\xA0" "234\xA0" "567,89");
}

TEST(NumberFormat, exactValuesAreNotRoundedThroughADouble)
{
    // 2^63 - 1 has more digits than a double holds.
    const DecimalNumber big = decimalFromInteger(std::numeric_limits<std::int64_t>::max());
    // All 19 digits of the int64 maximum come out exact, whereas the nearest double to this value
    // is 9223372036854775808.
    EXPECT_EQ(formatNumber(big, "0", {}), "9223372036854775807");
    // An empty NumberSeparators still gives a point for grouping here and a comma for decimals
    // below, so the default is the German pair.
    EXPECT_EQ(formatNumber(decimalFromInteger(std::numeric_limits<std::int64_t>::min()), "#,##0", {}),
              "-9.223.372.036.854.775.808");
    // Currency in ten-thousandths: 1.00005 rounds up to two decimals exactly at the half.
    EXPECT_EQ(formatNumber(decimalFromInteger(100005, 5), "0.0000", {}), "1,0001");
    // -85409824234500 with 4 places is -8540982423.45: a ten-digit integer part is grouped, and
    // the sign stays in front.
    EXPECT_EQ(formatNumber(decimalFromInteger(-85409824234500, 4), "#,##0.00", {}), "-8.540.982.423,45");
}

TEST(NumberFormat, parseDecimalAcceptsNumbersOnly)
{
    // Surrounding spaces, a sign, an exponent and a missing integer part are accepted. A bare
    // sign, trailing letters, a comma and an exponent without digits are refused.
    EXPECT_TRUE(parseDecimal(" -12.50 "));
    EXPECT_TRUE(parseDecimal("1e3"));
    EXPECT_TRUE(parseDecimal(".5"));
    EXPECT_FALSE(parseDecimal(""));
    EXPECT_FALSE(parseDecimal("-"));
    EXPECT_FALSE(parseDecimal("12abc"));
    EXPECT_FALSE(parseDecimal("1,5")); // stored numbers use a point
    EXPECT_FALSE(parseDecimal("1e"));
    // The exponent 999999999 is refused during parsing, while 1e5000 in the next test parses and
    // fails only when formatted, so the two limits differ.
    EXPECT_FALSE(parseDecimal("1e999999999"));
    EXPECT_EQ(formatNumber(*parseDecimal("1e3"), "#,##0", {}), "1.000");
}

TEST(NumberFormat, hugeExponentCannotBeFormatted)
{
    const auto n = parseDecimal("1e5000");
    ASSERT_TRUE(n);
    // The number parses but cannot be written with 0.00, so formatNumber yields no value.
    // decimalFromDouble likewise yields none for NaN and infinity.
    EXPECT_FALSE(formatNumber(*n, "0.00", {}));
    EXPECT_FALSE(decimalFromDouble(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(decimalFromDouble(std::numeric_limits<double>::infinity()));
}

} // namespace
} // namespace kiv::core
