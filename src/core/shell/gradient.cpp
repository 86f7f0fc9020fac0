#include "gradient.h"

#include <algorithm>

namespace kiv::core {

namespace {

int blendChannel(int x, int y, double f)
{
    // Truncation toward zero, so half of black and white is 127, not 128.
    const double v = (1.0 - f) * x + f * y;
    return std::clamp(static_cast<int>(v), 0, 255);
}

// Top third toward `top`, bottom third toward `bottom`; `barHeight` decides which rows count
// as the bottom third, the number of rows the fractions.
std::vector<Rgb> gradientRows(int barHeight, int rows, int count, Rgb face, Rgb top, Rgb bottom)
{
    std::vector<Rgb> out(static_cast<std::size_t>(rows), face);
    if (count <= 0)
        return out;
    for (int i = 0; i < rows; ++i) {
        if (i < count)
            out[static_cast<std::size_t>(i)] = blendColor(face, top, double(count - i) / count * 0.5);
        else if (i > barHeight - count)
            out[static_cast<std::size_t>(i)] = blendColor(face, bottom, double(count + i - rows) / count * 0.5);
    }
    return out;
}

} // namespace

Rgb blendColor(Rgb x, Rgb y, double f)
{
    return rgb(blendChannel(redOf(x), redOf(y), f), blendChannel(greenOf(x), greenOf(y), f),
               blendChannel(blueOf(x), blueOf(y), f));
}

std::vector<Rgb> controlBarGradient(int barHeight, Rgb face, Rgb highlight, Rgb shadow)
{
    const int rows = std::max(barHeight, 1);
    const int count = std::max(barHeight / 3, 1);
    return gradientRows(barHeight, rows, count, face, highlight, shadow);
}

std::vector<Rgb> bookViewBarGradient(int barHeight, Rgb face)
{
    const int rows = std::max(barHeight, 0);
    return gradientRows(rows, rows, rows / 3, face, kWhite, kGrey);
}

} // namespace kiv::core
