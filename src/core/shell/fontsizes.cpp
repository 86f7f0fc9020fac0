/*
 * A fixed table of the five font-size steps in menu order, each with its text and title point
 * sizes; fontSizeStep finds a step number by a linear search.
 */
#include "fontsizes.h"

namespace kiv::core {

namespace {

constexpr std::array<FontSizeStep, 5> kMenu = {{
    {5, "Sehr gro\xDF", 14, 21},
    {4, "Gr\xF6\xDF" "er", 11, 17},
    {3, "Mittel", 9, 14},
    {2, "Kleiner", 8, 12},
    {1, "Sehr klein", 7, 11},
}};

} // namespace

const std::array<FontSizeStep, 5> &fontSizeMenu() { return kMenu; }

std::optional<FontSizeStep> fontSizeStep(int step)
{
    for (const FontSizeStep &s : kMenu)
        if (s.step == step)
            return s;
    return std::nullopt;
}

} // namespace kiv::core
