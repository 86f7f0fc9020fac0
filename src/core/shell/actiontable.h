#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace kiv::core {

// Every command of the main window. The order is the order of the table below.
enum class ActionId {
    FileNewBook,
    FileOpen,
    FileDelete,
    FileSaveAll,
    FileImport,
    FileInternet,
    FilePublish,
    EditProperties,
    FileExport,
    FileExportHelp,
    FileExportHtml,
    FilePrint,
    FilePdf,
    FileQuit,
    EditNewEntry,
    EditNewSubEntry,
    EditDeleteEntry,
    EditUndo,
    EditCut,
    EditCopy,
    EditPaste,
    EditSearch,
    EditSetup,
    BrowseBack,
    BrowseForward,
    ToolbarStandard,
    ToolbarLargeIcons,
    ToolBarShowCaptions,
    BookList,
    About,
};

inline constexpr std::size_t kActionCount = static_cast<std::size_t>(ActionId::About) + 1;

constexpr std::size_t actionIndex(ActionId id) { return static_cast<std::size_t>(id); }

// What the toolkit needs to make one action. All texts are Windows-1252, like every text of the
// core; the Qt layer converts them. Empty texts mean none.
struct ActionInfo {
    ActionId id;
    const char *name;     // the action's name, e.g. "FileSaveAll"
    const char *category; // "File", "Edit", "Browse", "ToolBar" or empty
    const char *caption;
    const char *hint;     // tooltip and status tip
    const char *shortcut; // portable key text as QKeySequence reads it ("Ctrl+S"), or empty
    int icon;             // picture number in the toolbar icon sets, -1 for none
    const char *iconName; // icon theme name standing for that picture, or empty
    bool checkable;       // the action carries a tick
    bool visible;         // false: hidden until the enabling rules show it
};

// The whole table, indexed by ActionId.
std::span<const ActionInfo, kActionCount> actionTable();
const ActionInfo &actionInfo(ActionId id);

// One item of a menu or toolbar made of actions.
struct MenuItem {
    ActionId action = ActionId::About; // ignored for a separator
    const char *caption = nullptr;     // nullptr: the action's caption; Windows-1252
    bool separator = false;
    bool shown = true; // false: the item exists but is never shown
};

// The menus and the toolbar that offer actions, top to bottom or left to right.
std::span<const MenuItem> bookMainMenu();      // "Buch"
std::span<const MenuItem> editMainMenu();      // "Bearbeiten"
std::span<const MenuItem> standardToolBar();   // "Zurück" and "Vorwärts" carry the history drop-downs
std::span<const MenuItem> bookButtonMenu();    // pop-up of a book button
std::span<const MenuItem> entryTreeMenu();     // pop-up of the entry tree
std::span<const MenuItem> categoryBarMenu();   // pop-up of the category bar outside a button

} // namespace kiv::core
