/*
 * Tests the turning of database values into display text. dateText reads a day count from
 * 30.12.1899, taking the fraction as the time of day, into a German date. formatDbValue picks a
 * text for each value kind and applies a number format only to numeric values and to text that
 * reads as a number. Values that a format or the calendar cannot handle keep their plain text.
 */
#include "core/database/valueformat.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

// expected is null where the day count falls outside the years 1 to 9999, and dateText must then
// give no value.
struct DateCase {
    const char *name;
    double serial;
    const char *expected; // nullptr: no date
};

// Makes gtest print a failing case by its name.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

class DateTextTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, readsTheDayCount)
{
    const DateCase &c = GetParam();
    const auto text = dateText(c.serial);
    if (!c.expected) {
        // The streamed *text is evaluated only when the expectation fails, which is exactly when a
        // text came back.
        EXPECT_FALSE(text) << *text;
        return;
    }
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.expected);
}

const DateCase kDateCases[] = {
    {"epoch", 0, "30.12.1899"},
    {"thirty_seconds", 30.0 / 86400, "30.12.1899 00:00:30"},
    {"no_leading_zeros_in_date", 3245, "18.11.1908"},
    {"midnight_has_no_time", 36475, "11.11.1999"},
    {"afternoon", 39144.634027777778, "3.3.2007 15:13:00"},
    {"leap_day", 36585, "29.2.2000"},
    {"negative_counts_time_forward", -1.1, "29.12.1899 02:24:00"},
    {"negative_whole_day", -23, "7.12.1899"},
    {"rounds_to_next_midnight", 1.9999999999, "1.1.1900"},
    {"far_future", 2958465, "31.12.9999"},
    {"beyond_year_9999", 2958466, nullptr},
    {"before_year_1", -700000, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, DateTextTest, testing::ValuesIn(kDateCases),
                         [](const testing::TestParamInfo<DateCase> &info) { return std::string(info.param.name); });

// Comma for decimals and point for grouping, used by most tests below.
const NumberSeparators kGerman{",", "."};

TEST(FormatDbValue, plainTextsWithoutFormat)
{
    // Without a format, each kind gets its own text. Booleans become Ja or Nein, and reals use the
    // given decimal separator, with an E exponent when very large or very small. Currency is an
    // integer in ten-thousandths (35000 is 3,5), decimals come from their text with trailing zeros
    // dropped, and dates go through dateText.
    EXPECT_EQ(formatDbValue(DbValue::null(), "", kGerman), "");
    EXPECT_EQ(formatDbValue(DbValue::ofText("Kunde"), "", kGerman), "Kunde");
    EXPECT_EQ(formatDbValue(DbValue::ofInteger(1, DbValueKind::Boolean), "", kGerman), "Ja");
    EXPECT_EQ(formatDbValue(DbValue::ofInteger(0, DbValueKind::Boolean), "", kGerman), "Nein");
    EXPECT_EQ(formatDbValue(DbValue::ofInteger(-34534), "", kGerman), "-34534");
    EXPECT_EQ(formatDbValue(DbValue::ofReal(-94.43), "", kGerman), "-94,43");
    EXPECT_EQ(formatDbValue(DbValue::ofReal(1e20), "", kGerman), "1E+20");
    EXPECT_EQ(formatDbValue(DbValue::ofReal(0.000012), "", kGerman), "0,000012");
    EXPECT_EQ(formatDbValue(DbValue::ofReal(-1.25e-7), "", kGerman), "-1,25E-7");
    EXPECT_EQ(formatDbValue(DbValue::ofInteger(35000, DbValueKind::Currency), "", kGerman), "3,5");
    EXPECT_EQ(formatDbValue(DbValue::ofText("-12.340", DbValueKind::Decimal), "", kGerman), "-12,34");
    EXPECT_EQ(formatDbValue(DbValue::ofReal(38751.3333333333, DbValueKind::Date), "", kGerman), "3.2.2006 08:00:00");
    EXPECT_EQ(formatDbValue(DbValue::ofText(std::string(3, '\0'), DbValueKind::Binary), "", kGerman),
              "(Bin\xE4rdaten, 3 Bytes)");
    // The separators come from the argument, so the same real gives a point here.
    EXPECT_EQ(formatDbValue(DbValue::ofReal(-94.43), "", NumberSeparators{".", ","}), "-94.43");
}

TEST(FormatDbValue, formatAppliesToNumbersOnly)
{
    EXPECT_EQ(formatDbValue(DbValue::ofReal(1234.5), "#,##0.00", kGerman), "1.234,50");
    EXPECT_EQ(formatDbValue(DbValue::ofInteger(-3), "0.00;(0.00)", kGerman), "(3,00)");
    // 80453500 ten-thousandths is 8045.35, grouped as 8.045,35.
    EXPECT_EQ(formatDbValue(DbValue::ofInteger(80453500, DbValueKind::Currency), "#,##0.00", kGerman), "8.045,35");
    EXPECT_EQ(formatDbValue(DbValue::ofText("4", DbValueKind::Decimal), "0.0", kGerman), "4,0");
    // Text that reads as a number (SQLite keeps such values as text) is formatted too.
    EXPECT_EQ(formatDbValue(DbValue::ofText("1234.5"), "#,##0.00", kGerman), "1.234,50");
    // NULL stays empty rather than becoming a formatted zero.
    EXPECT_EQ(formatDbValue(DbValue::null(), "0.00", kGerman), "");
    // A boolean is not treated as a number for formatting, so the format is ignored and it stays
    // Ja.
    EXPECT_EQ(formatDbValue(DbValue::ofInteger(1, DbValueKind::Boolean), "0.00", kGerman), "Ja");
}

TEST(FormatDbValue, valueThatCannotBeFormattedKeepsItsText)
{
    EXPECT_EQ(formatDbValue(DbValue::ofText("k.A."), "#,##0.00", kGerman), "k.A.");
    // 1e5000 parses as a number but cannot be formatted, so the original text is returned
    // unchanged.
    EXPECT_EQ(formatDbValue(DbValue::ofText("1e5000"), "0.00", kGerman), "1e5000");
    // A date beyond the calendar keeps its number.
    EXPECT_EQ(formatDbValue(DbValue::ofReal(5e6, DbValueKind::Date), "", kGerman), "5000000");
}

} // namespace
} // namespace kiv::core
