/*
 * Carries out the book view's entry commands: new entry and sub-entry, delete with a one-step
 * undo, the clipboard actions, and moving an entry by dropping it on another book's button. Each
 * command works on the lexicon frame's current book and focused entry, reached through ShellParts,
 * and undo uses BookNavigator to bring the book back on display. Delete and move both end in
 * afterEntryRemoved, which purges the history and then picks a node to select.
 */
#include "entrycommands.h"

#include "booknavigator.h"
#include "shellparts.h"

#include "app/bookview/entrytreemodel.h"
#include "app/bookview/lexiconframe.h"
#include "core/engine/book.h"
#include "core/shell/booklifecycle.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTreeView>

namespace kiv::app {

EntryCommands::EntryCommands(ShellParts &parts, BookNavigator &navigator) : m_parts(parts), m_navigator(navigator) {}

// Undo is offered only while a deletion is recorded and its book may still be changed.
bool EntryCommands::canUndoDelete() const { return m_deleteUndo.book() && m_deleteUndo.book()->canChange(); }

void EntryCommands::newEntry(core::EntryID parent)
{
    core::Book *book = m_parts.lexiconFrame->currentBook();
    if (!book || !book->canChange() || book->removed)
        return;
    std::unique_ptr<core::Entry> entry = book->makeEntry();
    // A sub-entry needs an entry that asStruct accepts; otherwise the command adds nothing.
    if (parent != 0) {
        core::StructEntry *child = core::asStruct(*entry);
        if (!child)
            return;
        child->parent = parent;
    }
    entry->title = "<neu>";
    // On failure the new entry is not opened for editing, and the reason is shown as a warning.
    if (const core::Status added = m_parts.lexiconFrame->addEntry(std::move(entry)); !added) {
        m_parts.prompts.showMessage(QMessageBox::Warning, QStringLiteral("Neuer Eintrag"),
                                    messageText(added.message()));
        return;
    }
    HelpPanel *panel = m_parts.lexiconFrame->helpPanel();
    // The panel switches to editing both parts and starts in the title.
    panel->setBrowserMode(BrowserMode::EditBoth);
    panel->setEditMode(EditMode::EditTitle);
    // The placeholder is selected, so the title the user types takes its place.
    if (auto *title = panel->findChild<QLineEdit *>())
        title->selectAll();
}

void EntryCommands::editNewEntryExecute() { newEntry(0); }

void EntryCommands::editNewSubEntryExecute()
{
    const core::EntryID parent = m_parts.lexiconFrame->focusedEntryId();
    if (parent != 0)
        newEntry(parent);
}

core::EntryID EntryCommands::nextSiblingOfFocused() const
{
    const QModelIndex node = m_parts.lexiconFrame->topicsView()->currentIndex();
    // The next row under the same parent. Past the last row the index is invalid, and
    // afterEntryRemoved then falls back to the first node.
    return EntryTreeModel::entryId(node.sibling(node.row() + 1, 0));
}

void EntryCommands::afterEntryRemoved(core::EntryID next)
{
    LexiconFrame *frame = m_parts.lexiconFrame;
    frame->history().purge(*m_parts.lexicon);
    if (frame->topLevelCount() > 0) {
        // Example: deleting the second of three top-level entries selects the former third, and
        // deleting the last one finds no sibling and selects the first.
        QModelIndex node = next ? frame->findNode(next) : QModelIndex();
        if (!node.isValid())
            node = frame->treeModel()->index(0, 0);
        // The view may have moved the selection on by itself while the row went; selecting anew
        // makes sure the panel shows the entry that is selected.
        frame->topicsView()->selectionModel()->clearSelection();
        frame->selectNode(node);
    } else {
        // An empty book leaves the panel blank and out of edit mode.
        HelpPanel *panel = frame->helpPanel();
        panel->setTopicId(0);
        panel->setBrowserMode(BrowserMode::BrowseOnly);
        panel->setEditMode(EditMode::NotEditing);
    }
}

void EntryCommands::editDeleteEntryExecute()
{
    LexiconFrame *frame = m_parts.lexiconFrame;
    core::Book *book = frame->currentBook();
    const core::EntryID id = frame->focusedEntryId();
    core::Entry *entry = book ? book->entryById(id) : nullptr;
    if (!entry || entry->deleted || !book->canChange())
        return;
    // The sibling is read before the node goes, because it comes from the tree's current index.
    const core::EntryID next = nextSiblingOfFocused();
    // The deletion is recorded with its book, so editUndoExecute can restore it there.
    m_deleteUndo.record(*book, book->deleteEntry(entry));
    frame->removeNode(id);
    book->markModified();
    afterEntryRemoved(next);
    // The following entry stays shown, but nothing is selected until the user picks a node, so
    // a second Delete does not take another entry.
    frame->topicsView()->selectionModel()->clearSelection();
    m_parts.updateActions();
}

void EntryCommands::editUndoExecute()
{
    core::Book *book = m_deleteUndo.book();
    if (!book || !book->canChange())
        return;
    LexiconFrame *frame = m_parts.lexiconFrame;
    // The restored node goes into the frame's current tree, so the deletion's book is put on
    // display first.
    if (frame->currentBook() != book || !m_parts.bookViewShown())
        m_navigator.showBook(book, false);
    const core::EntryID id = m_deleteUndo.undo();
    const QModelIndex node = frame->restoreNode(id);
    if (node.isValid())
        frame->selectNode(node); // shows the entry that came back
    m_parts.updateActions();
    m_parts.scheduleIdle();
}

void EntryCommands::editClipboardExecute(const char *slot)
{
    // The focused edit does the work when the request arrives.
    if (QWidget *focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot, Qt::QueuedConnection);
}

bool EntryCommands::outlookBtnDragOver(core::Book *target, const QObject *source) const
{
    const QTreeView *tree = m_parts.lexiconFrame->topicsView();
    // Only a drag from the entry tree or its viewport is accepted.
    const bool fromTree = source && (source == tree || source == tree->viewport());
    return fromTree && core::canDropEntryOnBook(target, m_parts.lexiconFrame->currentBook());
}

void EntryCommands::outlookBtnDragDrop(core::Book *target)
{
    LexiconFrame *frame = m_parts.lexiconFrame;
    core::Book *current = frame->currentBook();
    const core::EntryID id = frame->focusedEntryId();
    if (!current || !target || id == 0 || !core::canDropEntryOnBook(target, current))
        return;
    // The moved copy must carry what the user has typed into the entry so far.
    if (frame->helpPanel()->topicId() == id)
        commitEntryBeingEdited(*frame);
    const core::EntryID next = nextSiblingOfFocused();
    const core::MoveEntryResult moved = core::moveEntryToBook(*current, id, *target);
    if (!moved.status) {
        m_parts.prompts.showMessage(QMessageBox::Warning, QStringLiteral("Eintrag verschieben"),
                                    messageText(moved.status.message()));
        return;
    }
    // The node leaves the tree only after a successful move; no undo is recorded for a move.
    frame->removeNode(id);
    afterEntryRemoved(next);
    m_parts.scheduleIdle();
}

void commitEntryBeingEdited(LexiconFrame &frame)
{
    HelpPanel *panel = frame.helpPanel();
    // Nothing is saved without a current book, an entry in the panel and unsaved changes.
    if (!frame.currentBook() || panel->topicId() == 0 || !panel->isModified())
        return;
    frame.helpPanel1TopicSave(panel, panel->topicId(), panel->caption(), panel->text());
}

} // namespace kiv::app
