/*
 * Turns the settings dialog's field text and radio buttons into values: the minutes text becomes a
 * number, clamped to 1 to 60 once the field loses focus, and the toolbar's two caption flags map
 * to and from the three caption modes.
 */
#include "setupdialogrules.h"

#include <charconv>

namespace kiv::core {

int autoSaveMinutesFromText(std::string_view text)
{
    // Blanks around the number are the field's own padding, not part of the text.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    const char *first = text.data();
    const char *last = text.data() + text.size();
    // std::from_chars rejects a leading "+", so it is skipped here; "+5" yields 5.
    if (!text.empty() && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value);
    // "12x" stops at "x" and an overlong number fails with an error, so both give the minimum 1.
    if (text.empty() || ec != std::errc() || end != last)
        return kMinAutoSaveMinutes;
    return value;
}

int clampAutoSaveMinutes(int minutes)
{
    if (minutes < kMinAutoSaveMinutes)
        return kMinAutoSaveMinutes;
    if (minutes > kMaxAutoSaveMinutes)
        return kMaxAutoSaveMinutes;
    return minutes;
}

CaptionMode captionModeOf(const ToolBarLook &look)
{
    if (!look.showCaptions)
        return CaptionMode::None;
    return look.captionsRight ? CaptionMode::Beside : CaptionMode::Below;
}

void applyCaptionMode(ToolBarLook &look, CaptionMode mode)
{
    switch (mode) {
    case CaptionMode::None:
        // captionsRight is left as it was, so choosing Below or Beside later starts from the old
        // position.
        look.showCaptions = false;
        break;
    case CaptionMode::Below:
        look.showCaptions = true;
        look.captionsRight = false;
        break;
    case CaptionMode::Beside:
        look.showCaptions = true;
        look.captionsRight = true;
        break;
    }
}

} // namespace kiv::core
