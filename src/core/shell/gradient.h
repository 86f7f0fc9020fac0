#pragma once

#include <cstdint>
#include <vector>

namespace kiv::core {

// A colour with red in bits 0-7, green in bits 8-15 and blue in bits 16-23.
using Rgb = std::uint32_t;

inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kGrey = 0x808080;

inline constexpr Rgb rgb(int red, int green, int blue)
{
    return static_cast<Rgb>(red & 0xFF) | static_cast<Rgb>(green & 0xFF) << 8 | static_cast<Rgb>(blue & 0xFF) << 16;
}
inline constexpr int redOf(Rgb c) { return static_cast<int>(c & 0xFF); }
inline constexpr int greenOf(Rgb c) { return static_cast<int>(c >> 8 & 0xFF); }
inline constexpr int blueOf(Rgb c) { return static_cast<int>(c >> 16 & 0xFF); }

// Each channel: trunc((1 - f) * x + f * y).
Rgb blendColor(Rgb x, Rgb y, double f);

// The rows of the main window's control bar background, top to bottom: the top third fades from
// half highlight to the face colour, the bottom third darkens toward half shadow. At least one
// row, also for a bar of no height.
std::vector<Rgb> controlBarGradient(int barHeight, Rgb face, Rgb highlight, Rgb shadow);

// The rows of the book view's bar: the same toward white and grey, exactly barHeight rows; a bar
// lower than 3 pixels is all face colour.
std::vector<Rgb> bookViewBarGradient(int barHeight, Rgb face);

} // namespace kiv::core
