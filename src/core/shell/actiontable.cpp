/*
 * Holds the constant table of every main-window action, and the menus and toolbar built from them.
 * make fills each ActionInfo and turns a picture number into an icon theme name. kActions must
 * follow ActionId order, which a compile-time check enforces, so actionInfo and actionTable can
 * index by ActionId directly. Menus are arrays of MenuItem built with item and separator, and the
 * functions at the end return them as spans.
 */
#include "actiontable.h"

namespace kiv::core {

namespace {

using A = ActionId;

// Theme names for the pictures of the toolbar icon sets, by picture number.
constexpr const char *kIconNames[] = {
    "document-new",        // 0 new book
    "view-refresh",        // 1 update books
    "edit-find",           // 2 search
    "document-open",       // 3 add book
    "list-add",            // 4 new entry
    "list-remove",         // 5 delete entry
    "go-previous",         // 6 back
    "go-next",             // 7 forward
    "document-save",       // 8 save
    "document-properties", // 9 properties
    "application-exit",    // 10 quit
};

// checkable and visible default to an untickable, shown action. Only EditNewSubEntry passes
// visible false. Because kActions is a constant expression, an icon number past the end of
// kIconNames stops compilation.
constexpr ActionInfo make(A id, const char *name, const char *category, const char *caption, const char *hint,
                          const char *shortcut, int icon, bool checkable = false, bool visible = true)
{
    // For example, FileSaveAll with icon 8 gets "document-save", and FileDelete with -1 gets an
    // empty name. FileExport also uses 8, so both share the picture.
    return {id, name, category, caption, hint, shortcut, icon, icon >= 0 ? kIconNames[icon] : "", checkable, visible};
}

// Texts as the user has always seen them, "Bibiliothek" included.
constexpr std::array<ActionInfo, kActionCount> kActions = {{
    make(A::FileNewBook, "FileNewBook", "File", "Neues Buch", "Neues Buch anlegen", "", 0),
    make(A::FileOpen, "FileOpen", "File", "Buch hinzuf\xFCgen", "Buch der Bibiliothek hinzuf\xFCgen", "Ctrl+O", 3),
    make(A::FileDelete, "FileDelete", "File", "Buch l\xF6schen", "Buch aus der Bibliothek l\xF6schen", "", -1),
    make(A::FileSaveAll, "FileSaveAll", "File", "Speichern", "Alle Daten Speichern", "Ctrl+S", 8),
    make(A::FileImport, "FileImport", "File", "Importieren", "Daten importieren", "", -1),
    make(A::FileInternet, "FileInternet", "File", "Aktualisieren", "B\xFC" "cher aktualisieren", "", 1),
    make(A::FilePublish, "FilePublish", "File", "Publizieren", "Buch publizieren", "", -1),
    make(A::EditProperties, "EditProperties", "Edit", "Eigenschaften ...", "", "", 9),
    make(A::FileExport, "FileExport", "File", "Speichern unter...", "", "", 8),
    make(A::FileExportHelp, "FileExportHelp", "File", "Hilfe-Quelltext exportieren...", "", "", -1),
    make(A::FileExportHtml, "FileExportHtml", "File", "Als HTML-Website exportieren...",
         "Die Bibliothek als verlinkte Website speichern", "", -1),
    make(A::FilePrint, "FilePrint", "File", "Drucken...", "Eintrag oder Buch drucken", "Ctrl+P", -1),
    make(A::FilePdf, "FilePdf", "File", "Als PDF speichern...", "Eintrag oder Buch als PDF speichern", "", -1),
    make(A::FileQuit, "FileQuit", "File", "Beenden", "Programm beenden", "Alt+F4", 10),
    make(A::EditNewEntry, "EditNewEntry", "Edit", "Neuer Eintrag", "Legt einen neuen Bucheintrag an", "", 4),
    make(A::EditNewSubEntry, "EditNewSubEntry", "Edit", "Neuer Untereintrag", "", "", -1, false, false),
    make(A::EditDeleteEntry, "EditDeleteEntry", "Edit", "Eintrag l\xF6schen", "L\xF6scht einen Bucheintrag", "", 5),
    make(A::EditUndo, "EditUndo", "Edit", "R\xFC" "ckg\xE4ngig", "Stellt den zuletzt gel\xF6schten Eintrag wieder her",
         "Ctrl+Z", -1),
    make(A::EditCut, "EditCut", "Edit", "Ausschneiden", "", "Ctrl+X", -1),
    make(A::EditCopy, "EditCopy", "Edit", "Kopieren", "", "Ctrl+C", -1),
    make(A::EditPaste, "EditPaste", "Edit", "Einf\xFCgen", "", "Ctrl+V", -1),
    make(A::EditSearch, "EditSearch", "Edit", "Suchen", "B\xFC" "cher durchsuchen", "Ctrl+F", 2),
    make(A::EditSetup, "EditSetup", "File", "Einstellungen...", "Einstellungen f\xFCr dieses Buch", "", -1),
    make(A::BrowseBack, "BrowseBack", "Browse", "Zur\xFC" "ck", "Zur\xFC" "ckbl\xE4ttern", "", 6),
    make(A::BrowseForward, "BrowseForward", "Browse", "Vorw\xE4rts", "Vorw\xE4rtsbl\xE4ttern", "", 7),
    make(A::ToolbarStandard, "ToolbarStandard", "ToolBar", "Standard", "", "", -1, true),
    make(A::ToolbarLargeIcons, "ToolbarLargeIcons", "ToolBar", "Gro\xDF" "e Symbole", "", "", -1, true),
    make(A::ToolBarShowCaptions, "ToolBarShowCaptions", "ToolBar", "Beschriftung", "", "", -1, true),
    make(A::BookList, "BookList", "ToolBar", "Bibliothek", "", "", -1, true),
    make(A::About, "About", "", "\xDC" "ber...", "", "", -1),
}};

// Position i must hold the action whose index is i. A swapped or missing row would make actionInfo
// hand out another action's texts.
constexpr bool tableInOrder()
{
    for (std::size_t i = 0; i < kActions.size(); ++i)
        if (actionIndex(kActions[i].id) != i)
            return false;
    return true;
}
static_assert(tableInOrder(), "the action table must follow the order of ActionId");

// A null caption means the action's own caption from kActions. Every item below keeps shown true.
constexpr MenuItem item(A id, const char *caption = nullptr, bool shown = true)
{
    return {id, caption, false, shown};
}
// The action is only a filler here; the separator flag tells readers to ignore it.
constexpr MenuItem separator() { return {A::About, nullptr, true, true}; }

// Captions given here replace the table's caption in this menu only. For example, FileNewBook
// reads "Neu..." here but keeps "Neues Buch" on the toolbar.
constexpr MenuItem kBookMenu[] = {
    item(A::FileNewBook, "Neu..."),
    item(A::FileOpen),
    item(A::FileDelete, "Entfernen..."),
    item(A::FileSaveAll, "Alles Speichern"),
    // Saving under another name and the help export are reached from here, below saving.
    item(A::FileExport),
    item(A::FileExportHelp),
    item(A::FileExportHtml),
    item(A::FilePrint),
    item(A::FilePdf),
    item(A::FileImport, "Import-Assistent..."),
    separator(),
    item(A::FileInternet),
    item(A::FilePublish),
    separator(),
    item(A::EditProperties),
    separator(),
    item(A::FileQuit, "Kiv! Beenden"),
};

// EditNewSubEntry is listed even though its table row starts hidden. Whether it appears follows
// the action's visible flag, not this list.
constexpr MenuItem kEditMenu[] = {
    item(A::EditNewEntry),
    item(A::EditNewSubEntry),
    item(A::EditDeleteEntry),
    item(A::EditUndo),
    separator(),
    item(A::EditCut),
    item(A::EditCopy),
    item(A::EditPaste),
    separator(),
    item(A::EditSearch),
    separator(),
    item(A::EditSetup),
};

// Each action listed here has a picture number in kActions, from 0 to 7, so every toolbar button
// has an icon.
constexpr MenuItem kToolBar[] = {
    item(A::FileNewBook),
    item(A::FileInternet),
    separator(),
    item(A::EditNewEntry),
    item(A::EditDeleteEntry),
    separator(),
    item(A::BrowseBack),
    item(A::BrowseForward),
    item(A::EditSearch),
};

constexpr MenuItem kBookButtonMenu[] = {
    item(A::EditProperties),
    item(A::FilePublish),
    item(A::FileDelete),
};

constexpr MenuItem kEntryTreeMenu[] = {
    item(A::EditNewEntry),
    item(A::EditNewSubEntry),
    item(A::EditDeleteEntry),
};

constexpr MenuItem kCategoryBarMenu[] = {
    item(A::FileNewBook),
};

} // namespace

// The span has the fixed extent kActionCount, so callers can index it by actionIndex without a
// size check.
std::span<const ActionInfo, kActionCount> actionTable() { return kActions; }

const ActionInfo &actionInfo(ActionId id) { return kActions[actionIndex(id)]; }

// Each span views a static array, so it stays valid for the whole program.
std::span<const MenuItem> bookMainMenu() { return kBookMenu; }
std::span<const MenuItem> editMainMenu() { return kEditMenu; }
std::span<const MenuItem> standardToolBar() { return kToolBar; }
std::span<const MenuItem> bookButtonMenu() { return kBookButtonMenu; }
std::span<const MenuItem> entryTreeMenu() { return kEntryTreeMenu; }
std::span<const MenuItem> categoryBarMenu() { return kCategoryBarMenu; }

} // namespace kiv::core
