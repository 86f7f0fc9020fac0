#pragma once

#include <string_view>

namespace kiv::core {

// The rules of the settings dialog ("Einstellungen") and the toolbar commands, without widgets.

inline constexpr int kMinAutoSaveMinutes = 1;
inline constexpr int kMaxAutoSaveMinutes = 60;

// The number in the minutes field while it is typed: text that is not a decimal number counts
// as the field's minimum. The value may lie outside 1 to 60 until the field loses the focus.
int autoSaveMinutesFromText(std::string_view text);
// When the field loses the focus: a number outside 1 to 60 becomes the nearer bound.
int clampAutoSaveMinutes(int minutes);

// The three caption radio buttons.
enum class CaptionMode { None, Below, Beside };

struct ToolBarLook {
    bool showCaptions = true;
    bool captionsRight = false; // beside the icons rather than below
    bool largeIcons = true;
};

// The radio button the dialog shows for the running state: "keine" when captions are off,
// whatever their position.
CaptionMode captionModeOf(const ToolBarLook &look);
// A radio button chosen: "keine" switches captions off and keeps their position; the two others
// switch them on in their position.
void applyCaptionMode(ToolBarLook &look, CaptionMode mode);

// The control bar's row follows the toolbar's height.
inline int controlBarRowHeight(int toolBarHeight) { return toolBarHeight + 4; }

} // namespace kiv::core
