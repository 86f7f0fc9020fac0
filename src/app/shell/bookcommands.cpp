/*
 * Carries out the main window's book commands: each runs a dialog, then has the navigator rebuild
 * the library pane or show the affected book. Most of them first refuse when no library is loaded
 * or it is still loading. Dialogs go through optional runners when these are set, otherwise
 * through the shared BookDialog or AddBookDialog. Deleting and the Internet update also purge the
 * view history, which could otherwise point at entries that are gone.
 */
#include "bookcommands.h"

#include "addbookdialog.h"
#include "bookdialog.h"
#include "booknavigator.h"
#include "booksymbol.h"
#include "librarypane.h"
#include "qtcodec.h"
#include "savecommands.h"
#include "shellparts.h"
#include "statuspanels.h"

#include "app/bookview/lexiconframe.h"
#include "app/import/importwizard.h"
#include "app/publish/bookdownload.h"
#include "app/publish/updatedialog.h"
#include "app/publish/updatesettings.h"
#include "core/engine/book.h"
#include "core/import/importsettings.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <QTreeView>

namespace kiv::app {

BookCommands::BookCommands(ShellParts &parts, BookNavigator &navigator, SaveCommands &saves, StatusPanels &status,
                           BookDialog *bookDialog)
    : m_parts(parts), m_navigator(navigator), m_saves(saves), m_status(status), m_bookDialog(bookDialog)
{
}

bool BookCommands::runBookDialog(core::Book &book, bool newBookMode, bool *changed)
{
    // A runner, when set, replaces the shared dialog entirely.
    if (m_runBookDialog)
        return m_runBookDialog(book, newBookMode, changed);
    m_bookDialog->setBook(book, newBookMode, *m_parts.lexicon, m_parts.libraryPane->model().captions(),
                          m_parts.libraryFolder);
    const bool ok = m_bookDialog->exec() == QDialog::Accepted;
    // `changed` is false after cancel, whatever the dialog reported.
    if (changed)
        *changed = ok && m_bookDialog->changed();
    return ok;
}

void BookCommands::addToLibrary(std::unique_ptr<core::Book> book)
{
    const core::NewBookResult result = core::addNewBook(*m_parts.lexicon, std::move(book));
    m_navigator.addBookButton(result.book);
    m_navigator.showBook(result.book, true);
    // A save failure is reported only after the book has got its button and been shown.
    if (!result.status)
        m_parts.prompts.showMessage(QMessageBox::Critical, QStringLiteral("Speichern fehlgeschlagen"),
                                    messageText(result.status.message()));
}

void BookCommands::fileNewBookExecute()
{
    if (!m_parts.lexicon || m_parts.loading)
        return;
    auto book = std::make_unique<core::Book>();
    if (!runBookDialog(*book, true, nullptr))
        return; // the book goes with the cancelled dialog
    addToLibrary(std::move(book));
}

void BookCommands::editPropertiesExecute()
{
    core::Book *book = m_parts.lexiconFrame->currentBook();
    // Properties need a current book that is also on display in the book view.
    if (!book || !m_parts.bookViewShown())
        return;
    bool changed = false;
    if (!runBookDialog(*book, false, &changed))
        return;
    // The topic is read before setBook(nullptr) clears the panel, so that showAgain can bring it
    // back.
    const core::EntryID shown = m_parts.lexiconFrame->helpPanel()->topicId();
    if (changed) {
        m_navigator.rebuildLibraryPane();
        // The header shows name and picture as they were read; the view reads the book afresh.
        m_parts.lexiconFrame->setBook(nullptr);
    }
    m_navigator.showBook(book, false);
    m_navigator.showAgain(shown); // reading the book afresh cleared the panel
}

void BookCommands::fileOpenExecute()
{
    if (!m_parts.lexicon || m_parts.loading)
        return;
    const core::AddBookResult result =
        m_runAddBook ? m_runAddBook() : AddBookDialog::run(m_parts.window, *m_parts.lexicon, m_parts.libraryFolder);
    if (result.kind == core::AddBookResult::Kind::Added) {
        m_navigator.addBookButton(result.book);
        // A book from an address is fetched right away; if that fails, "Aktualisieren" tries later.
        if (result.book && !result.book->updateUrl.empty() && result.book->entryCount() == 0 &&
            downloadAddedBook(m_parts.window, *result.book))
            m_navigator.rebuildLibraryPane();
        // The pane is rebuilt only when the download of a book with an update address and no
        // entries reports success; the book is shown either way.
        m_navigator.showBook(result.book, true);
    } else if (result.kind == core::AddBookResult::Kind::AlreadyInLibrary && result.book) {
        m_navigator.showBook(result.book, true);
    }
}

void BookCommands::fileDeleteExecute()
{
    core::Book *book = m_parts.lexiconFrame->currentBook();
    // canDeleteBook decides on the current book, which may be null.
    if (!core::canDeleteBook(book))
        return;
    if (!m_parts.prompts.askQuestion(toQString(core::kDeleteBookCaption), toQString(core::kDeleteBookQuestion)))
        return;
    m_saves.finishSaves(); // a save under way would bring the file back
    // The blank page goes up before the file is deleted, so no page shows the book while it is
    // removed.
    m_parts.pages->setCurrentWidget(m_parts.blankPage);
    m_status.setText(1, QString(), Qt::AlignLeft | Qt::AlignVCenter); // no entry of it is shown now
    const core::Status deleted = core::deleteBook(book);
    // Pane and history are renewed even when deleting failed; the message comes only after them.
    m_navigator.rebuildLibraryPane();
    m_parts.lexiconFrame->history().purge(*m_parts.lexicon);
    if (!deleted)
        m_parts.prompts.showMessage(QMessageBox::Warning, toQString(core::kDeleteBookCaption),
                                    messageText(deleted.message()));
    m_parts.updateActions();
}

void BookCommands::fileImportExecute()
{
    if (!m_parts.lexicon || m_parts.loading)
        return;
    LexiconFrame *frame = m_parts.lexiconFrame;
    // The wizard may add entries to the current book or make a new one; its settings path is
    // derived from the library folder.
    ImportWizard wizard(*m_parts.lexicon, frame->currentBook(), core::importSettingsPath(m_parts.libraryFolder),
                        m_parts.window);
    m_parts.prompts.execDialog(wizard);
    if (std::unique_ptr<core::Book> book = wizard.takeNewBook()) {
        // A new book joins the library only when the book dialog is confirmed.
        if (!runBookDialog(*book, true, nullptr))
            return;
        addToLibrary(std::move(book));
    } else if (core::Book *changed = wizard.changedBook(); changed && changed == frame->currentBook()) {
        // The view shows the book that received the entries: show it afresh.
        frame->setBook(nullptr);
        // Only a change to the book on display is redrawn; a change to another book needs nothing
        // here.
        m_navigator.showBook(changed, true);
    }
}

void BookCommands::fileInternetExecute()
{
    if (!m_parts.lexicon || m_parts.loading)
        return;
    LexiconFrame *frame = m_parts.lexiconFrame;
    UpdateDialog::Hooks hooks;
    hooks.icon = [](const core::Book &book) { return bookIcon(book); };
    // The update dialog calls this before a book is replaced. Only the frame's own book is
    // detached; the topic is cleared and the blank page shown only when the book view was visible,
    // and that fact is returned.
    hooks.release = [this, frame](core::Book &book) {
        if (frame->currentBook() != &book)
            return false;
        const bool shown = m_parts.bookViewShown();
        if (shown)
            frame->helpPanel()->setTopicId(0);
        frame->setBook(nullptr);
        if (shown)
            m_parts.pages->setCurrentWidget(m_parts.blankPage);
        return shown;
    };
    // Shows the reloaded book and, if the book view is up, gives the topic list the focus.
    hooks.showAgain = [this, frame](core::Book &book) {
        m_navigator.showBook(&book, true);
        if (m_parts.bookViewShown())
            frame->topicsView()->setFocus();
    };
    UpdateDialog dialog(*m_parts.lexicon, hooks, m_parts.window);
    dialog.setOptions(updateOptionsFromSettings());
    dialog.exec();
    // Reloaded books have new entries; the history must not point into the old ones.
    frame->history().purge(*m_parts.lexicon);
    m_navigator.rebuildLibraryPane();
    m_parts.updateActions();
}

} // namespace kiv::app
