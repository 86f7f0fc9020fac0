#include "actionenabling.h"

#include "core/engine/book.h"

namespace kiv::core {

void ActionState::takeBook(const Book *book)
{
    hasCurrentBook = book != nullptr;
    canChange = book && book->canChange();
    canCopy = book && book->canCopy();
    canExport = book && book->canExport();
    structured = book && book->structured;
}

ActionStates evaluateActions(const ActionState &s)
{
    using A = ActionId;
    ActionStates a;
    for (const ActionInfo &info : actionTable())
        a[info.id].visible = info.visible;

    // A visible book view without a book cannot be built, but the rules must not depend on that.
    const bool showsBook = s.bookViewVisible && s.hasCurrentBook;
    const bool textEdit = s.focusInTextEdit;

    a[A::FileExport].enabled = showsBook && s.canExport;
    a[A::FilePublish].enabled = showsBook && s.canExport;
    // The help source hands the whole text out like the other exports, so the same permission holds.
    a[A::FileExportHelp].enabled = a[A::FileExport].enabled;
    // The site holds the whole library; books that may not be exported are left out of it.
    a[A::FileExportHtml].enabled = s.libraryExists && s.libraryBookCount > 0;
    // Paper shows what the screen shows; a PDF file hands the text out like the other exports.
    a[A::FilePrint].enabled = showsBook;
    a[A::FilePdf].enabled = showsBook && s.canExport;
    a[A::EditNewEntry].enabled = showsBook && s.canChange;
    a[A::EditNewSubEntry].enabled = showsBook && s.canChange && s.structured;
    // Sub-entries only mean something in a structured book, so only its menus offer the command.
    a[A::EditNewSubEntry].visible = s.hasCurrentBook && s.structured;
    a[A::EditProperties].enabled = showsBook;
    a[A::EditDeleteEntry].enabled = showsBook && s.selectedNodes > 0 && s.canChange;
    a[A::EditUndo].enabled = s.canUndoDelete;
    a[A::BrowseBack].enabled = s.backCount > 1;
    a[A::BrowseForward].enabled = s.forwardCount > 0;
    a[A::EditSearch].enabled = s.libraryExists && s.libraryBookCount > 0;
    a[A::EditPaste].enabled = textEdit && s.clipboardHasText && s.hasCurrentBook && s.canChange;
    a[A::EditCut].enabled = textEdit && s.textSelected && s.hasCurrentBook && s.canChange;
    a[A::EditCopy].enabled = textEdit && s.textSelected && s.hasCurrentBook && s.canCopy;

    a[A::ToolbarStandard].checked = s.toolbarVisible;
    a[A::ToolbarLargeIcons].checked = s.largeIcons;
    a[A::ToolBarShowCaptions].checked = s.showCaptions;
    a[A::BookList].checked = s.libraryPaneVisible;
    return a;
}

std::string insertModeText(bool insertMode) { return insertMode ? "EINF" : "\xDC" "B"; }

} // namespace kiv::core
