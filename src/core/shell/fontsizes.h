#pragma once

#include <array>
#include <optional>

namespace kiv::core {

// One step of the topic panel's font size, with its radio item of the "Schriftgrad" menu.
struct FontSizeStep {
    int step;
    const char *caption; // Windows-1252
    int textPoints;
    int titlePoints;
};

inline constexpr int kDefaultFontSizeStep = 3;

// The five steps in menu order: "Sehr groß" (5) at the top down to "Sehr klein" (1).
const std::array<FontSizeStep, 5> &fontSizeMenu();
// The step's sizes, or nothing for a number outside 1 to 5: then no item is ticked and the fonts
// stay as they are, while the number itself is still kept and written at shutdown.
std::optional<FontSizeStep> fontSizeStep(int step);

} // namespace kiv::core
