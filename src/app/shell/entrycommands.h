#pragma once

#include "core/bookview/deleteundo.h"
#include "core/engine/entryid.h"

#include <QObject>

namespace kiv::core {
class Book;
}

namespace kiv::app {

class BookNavigator;
class LexiconFrame;
struct ShellParts;

// The entry commands of "Bearbeiten": a new entry or sub-entry, deleting one and taking the
// delete back, the clipboard; and an entry dragged from the tree onto another book's button.
class EntryCommands : public QObject {
    Q_OBJECT

public:
    EntryCommands(ShellParts &parts, BookNavigator &navigator);

    void editNewEntryExecute();
    void editNewSubEntryExecute();
    void editDeleteEntryExecute();
    void editUndoExecute();
    // `slot` is "cut", "copy" or "paste" of the focused edit.
    void editClipboardExecute(const char *slot);
    // An entry of the book view dragged over / dropped on the button of `target`.
    bool outlookBtnDragOver(core::Book *target, const QObject *source) const;
    void outlookBtnDragDrop(core::Book *target);

    // Whether "Rückgängig" has a deleted entry to bring back.
    bool canUndoDelete() const;

private:
    void newEntry(core::EntryID parent);
    // After the focused entry left the tree: selects `next` (or the first node) or empties the panel.
    void afterEntryRemoved(core::EntryID next);
    core::EntryID nextSiblingOfFocused() const;

    ShellParts &m_parts;
    BookNavigator &m_navigator;
    core::DeleteUndo m_deleteUndo; // the last deleted entry, so that deleting can be taken back
};

// Hands the entry being edited to the book view, so that a save or a move takes what the user
// typed.
void commitEntryBeingEdited(LexiconFrame &frame);

} // namespace kiv::app
