/*
 * Checks the font-size menu table, the auto-save minutes rules of the setup dialog and the mapping
 * between the toolbar's caption flags and its radio buttons. Each test calls free functions from
 * the shell headers and compares their results with fixed values. The minutes table follows the
 * field in the order the dialog uses: the text is read while typing, a period is taken from that
 * raw value, and the value is clamped once focus leaves.
 */
#include "core/engine/codec.h"
#include "core/shell/fontsizes.h"
#include "core/shell/settings.h"
#include "core/shell/setupdialogrules.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <string>

using namespace kiv::core;

TEST(FontSizesTest, fiveStepsInMenuOrder)
{
    // Each step is written as step, caption, text points and title points. The caption is
    // converted from cp1252 so that the expected literal can be compared as UTF-8; the steps
    // appear in the order fontSizeMenu returns them, largest first.
    std::string menu;
    for (const FontSizeStep &s : fontSizeMenu())
        menu += std::to_string(s.step) + " " + cp1252ToUtf8(s.caption) + " " + std::to_string(s.textPoints) + "/" +
                std::to_string(s.titlePoints) + "; ";
    EXPECT_EQ(menu, "5 Sehr groß 14/21; 4 Größer 11/17; 3 Mittel 9/14; 2 Kleiner 8/12; 1 Sehr klein 7/11; ");
    ASSERT_TRUE(fontSizeStep(2));
    EXPECT_EQ(fontSizeStep(2)->textPoints, 8);
    EXPECT_EQ(fontSizeStep(2)->titlePoints, 12);
    // Steps outside 1 to 5 give a result that tests false, so callers must check it before using
    // -> on it.
    EXPECT_FALSE(fontSizeStep(0));
    EXPECT_FALSE(fontSizeStep(6));
    EXPECT_TRUE(fontSizeStep(kDefaultFontSizeStep));
}

using kiv::test::PrintTo; // table cases print as their names

struct MinutesCase {
    const char *name;
    const char *text;
    int typed;   // the period's minutes while typing
    int settled; // after the field lost the focus
    // The expected autoSaveIntervalMs of the typed value, in milliseconds: 10 minutes gives 10 *
    // 60 * 1000 = 600000.
    int periodMs;
};

class AutoSaveMinutesTable : public ::testing::TestWithParam<MinutesCase> {};

// The period comes from the unclamped typed value. So 99 keeps a period of 99 * 60000 = 5940000
// although it settles at 60, and zero or negative minutes give period 0.
TEST_P(AutoSaveMinutesTable, typedThenSettled)
{
    const MinutesCase &c = GetParam();
    const int typed = autoSaveMinutesFromText(c.text);
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(autoSaveIntervalMs(typed), c.periodMs);
    EXPECT_EQ(clampAutoSaveMinutes(typed), c.settled);
}

// Unreadable text ("", "abc", "5x") reads as 1 minute, while blanks around a number are accepted;
// the settled value stays between 1 and 60.
INSTANTIATE_TEST_SUITE_P(SetupDialogRules, AutoSaveMinutesTable,
                         ::testing::Values(MinutesCase{"ten", "10", 10, 10, 600000},
                                           MinutesCase{"zero", "0", 0, 1, 0}, // a period of 0 never fires
                                           MinutesCase{"aboveSixty", "99", 99, 60, 5940000},
                                           MinutesCase{"empty", "", 1, 1, 60000},
                                           MinutesCase{"letters", "abc", 1, 1, 60000},
                                           MinutesCase{"trailingLetter", "5x", 1, 1, 60000},
                                           MinutesCase{"blanksAround", " 7 ", 7, 7, 420000},
                                           MinutesCase{"negative", "-3", -3, 1, 0}),
                         kiv::test::CaseName{});

TEST(SetupDialogRulesTest, captionRadioButtons)
{
    // Captions are off while the position flag says right, so the mode must read None whatever
    // captionsRight holds.
    ToolBarLook look;
    look.showCaptions = false;
    look.captionsRight = true;
    EXPECT_EQ(captionModeOf(look), CaptionMode::None);
    applyCaptionMode(look, CaptionMode::Beside);
    EXPECT_TRUE(look.showCaptions);
    EXPECT_EQ(captionModeOf(look), CaptionMode::Beside);
    applyCaptionMode(look, CaptionMode::None);
    EXPECT_FALSE(look.showCaptions);
    EXPECT_TRUE(look.captionsRight); // the position stays for the next time captions come on
    applyCaptionMode(look, CaptionMode::Below);
    EXPECT_EQ(captionModeOf(look), CaptionMode::Below);
    EXPECT_EQ(controlBarRowHeight(36), 40);
}
