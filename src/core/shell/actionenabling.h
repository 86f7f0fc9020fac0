#pragma once

#include "actiontable.h"

#include <array>
#include <string>

namespace kiv::core {

class Book;

// What the enabling rules look at, gathered by the window at every idle moment. Only flags and
// counts, so that an evaluation never scans a book.
struct ActionState {
    bool libraryExists = false;
    int libraryBookCount = 0; // every book of the list, removed ones included

    bool bookViewVisible = false;
    bool hasCurrentBook = false; // the book view's current book, shown or not
    bool canChange = false;      // of the current book
    bool canCopy = false;
    bool canExport = false;
    bool structured = false;
    int selectedNodes = 0; // of the entry tree
    bool canUndoDelete = false; // a deleted entry can be brought back

    // The focused control is a single-line edit or the topic panel's rich-text edit.
    bool focusInTextEdit = false;
    bool textSelected = false; // its selection is not empty
    bool clipboardHasText = false;

    int backCount = 0; // a missing list counts as empty
    int forwardCount = 0;

    bool toolbarVisible = false;
    bool largeIcons = false;
    bool showCaptions = false;
    bool libraryPaneVisible = false;

    // Fills the current-book fields from a book, or clears them for none.
    void takeBook(const Book *book);
};

struct ActionFlags {
    bool enabled = true;
    bool checked = false;
    bool visible = true;

    bool operator==(const ActionFlags &) const = default;
};

class ActionStates {
public:
    const ActionFlags &operator[](ActionId id) const { return m_flags[actionIndex(id)]; }
    ActionFlags &operator[](ActionId id) { return m_flags[actionIndex(id)]; }
    bool enabled(ActionId id) const { return (*this)[id].enabled; }
    bool checked(ActionId id) const { return (*this)[id].checked; }

private:
    std::array<ActionFlags, kActionCount> m_flags{};
};

// Every enabling rule and tick at once. Actions without a rule stay enabled and visible;
// "Neuer Untereintrag" shows only while the current book is structured.
ActionStates evaluateActions(const ActionState &state);

// Status bar panel 2 for the topic panel's insert mode: "EINF" or "ÜB" (Windows-1252).
std::string insertModeText(bool insertMode);

} // namespace kiv::core
