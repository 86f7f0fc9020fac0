/*
 * Checks blendColor, which moves each channel of one colour toward another by a fraction and
 * truncates the result. It also checks the two bar gradients, which return one colour per pixel
 * row: a light band at the top, plain face colour in the middle and a darkening band at the
 * bottom.
 */
#include "core/shell/gradient.h"

#include <gtest/gtest.h>

namespace kiv::core {
namespace {

TEST(BlendColor, truncatesEachChannelInItsOwnBits)
{
    // 0 toward 255 at 0.5 gives 127.5, which truncates to 127. In the last case red reaches 63.75
    // and becomes 63.
    EXPECT_EQ(blendColor(rgb(0, 0, 0), kWhite, 0.5), rgb(127, 127, 127));
    EXPECT_EQ(blendColor(rgb(200, 100, 10), rgb(0, 0, 0), 0.0), rgb(200, 100, 10));
    EXPECT_EQ(blendColor(rgb(200, 100, 10), rgb(0, 50, 255), 1.0), rgb(0, 50, 255));
    // Channels do not bleed into each other: only red moves here.
    EXPECT_EQ(blendColor(rgb(0, 7, 9), rgb(255, 7, 9), 0.25), rgb(63, 7, 9));
}

// For 30 rows, row 0 is half way to the light colour and the blend falls to 0.05 by row 9. Rows 10
// to 20 are the face colour, and the shadow grows from 0.05 at row 21 to 0.45 at row 29. Red never
// rises down either band.
TEST(ControlBarGradient, thirtyPixelBarFadesTopAndDarkensBottom)
{
    const Rgb face = rgb(192, 192, 192), light = kWhite, shadow = rgb(128, 128, 128);
    const auto rows = controlBarGradient(30, face, light, shadow);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0], blendColor(face, light, 0.5));
    // 192 + 0.5 × (255 − 192) = 223.5, which truncates to 223.
    EXPECT_EQ(rows[0], rgb(223, 223, 223));
    EXPECT_EQ(rows[9], blendColor(face, light, 0.05));
    for (int i = 10; i <= 20; ++i)
        EXPECT_EQ(rows[static_cast<std::size_t>(i)], face) << "row " << i;
    EXPECT_EQ(rows[21], blendColor(face, shadow, 0.05));
    EXPECT_EQ(rows[29], blendColor(face, shadow, 0.45));
    for (int i = 1; i < 10; ++i)
        EXPECT_LE(redOf(rows[static_cast<std::size_t>(i)]), redOf(rows[static_cast<std::size_t>(i - 1)]));
    for (int i = 22; i < 30; ++i)
        EXPECT_LE(redOf(rows[static_cast<std::size_t>(i)]), redOf(rows[static_cast<std::size_t>(i - 1)]));
}

// Heights below 1 still give one row, and heights 1 and 2 come out without a division by zero. Row
// 0 is always the top light blend.
TEST(ControlBarGradient, lowBarsStillGetOneRowAndNoDivisionByZero)
{
    const Rgb face = rgb(200, 200, 200);
    for (int height : {-5, 0, 1, 2}) {
        const auto rows = controlBarGradient(height, face, kWhite, 0);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(height < 1 ? 1 : height)) << height;
        EXPECT_EQ(rows[0], blendColor(face, kWhite, 0.5)) << height;
    }
}

// The book view bar blends toward fixed white and grey rather than passed colours, and its middle
// row 15 is the plain face colour.
TEST(BookViewBarGradient, blendsTowardWhiteAndGrey)
{
    const Rgb face = rgb(212, 208, 200);
    const auto rows = bookViewBarGradient(30, face);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0], blendColor(face, kWhite, 0.5));
    EXPECT_EQ(rows[15], face);
    EXPECT_EQ(rows[29], blendColor(face, kGrey, 0.45));
}

// Heights under three give that many face-coloured rows. From three rows on, the top row is
// blended.
TEST(BookViewBarGradient, barsBelowThreePixelsAreFaceColour)
{
    const Rgb face = rgb(1, 2, 3);
    EXPECT_TRUE(bookViewBarGradient(0, face).empty());
    EXPECT_EQ(bookViewBarGradient(2, face), std::vector<Rgb>(2, face));
    const auto three = bookViewBarGradient(3, face);
    EXPECT_EQ(three[0], blendColor(face, kWhite, 0.5));
}

} // namespace
} // namespace kiv::core
