/*
 * Carries out the commands by which a book leaves the program. Each method checks what its flow
 * needs, returns early when something is missing, and then hands the main window and the book or
 * lexicon to a flow function. The book comes from the lexicon frame. Publishing saves all books
 * before its checks, the help export saves them after its checks, and "Speichern unter..." first
 * waits for saves already running. After the wizard, publishing rebuilds the library pane if the
 * book has just become an author copy.
 */
#include "exportcommands.h"

#include "booknavigator.h"
#include "htmlsiteflow.h"
#include "saveasflow.h"
#include "savecommands.h"
#include "shellparts.h"

#include "app/bookview/lexiconframe.h"
#include "app/print/printflow.h"
#include "app/publish/publishwizard.h"
#include "core/engine/book.h"

#include <QMainWindow>

namespace kiv::app {

ExportCommands::ExportCommands(ShellParts &parts, BookNavigator &navigator, SaveCommands &saves)
    : m_parts(parts), m_navigator(navigator), m_saves(saves)
{
}

void ExportCommands::filePublishExecute()
{
    // Saving comes first so that the `modified` check below tells whether every change reached the
    // file.
    m_saves.fileSaveAll();
    core::Book *book = m_parts.lexiconFrame->currentBook();
    if (!book || book->modified)
        return; // not written: nothing to publish yet
    // Read before the wizard runs, so that a change the wizard makes can be seen afterwards.
    const bool wasAuthorCopy = book->authorCopy;
    PublishWizard::run(m_parts.window, *book);
    if (!wasAuthorCopy && book->authorCopy)
        m_navigator.rebuildLibraryPane(); // the button gets the author's mark
    // The wizard may have changed the book, so the enabling rules are evaluated again.
    m_parts.updateActions();
}

void ExportCommands::fileExportExecute()
{
    core::Book *book = m_parts.lexiconFrame->currentBook();
    if (book && m_parts.bookViewShown() && book->canExport()) {
        m_saves.finishSaves(); // a copy onto the book's own file must land after a save under way
        fileSaveAs(m_parts.window, *book);
    }
}

void ExportCommands::fileExportHelpExecute()
{
    core::Book *book = m_parts.lexiconFrame->currentBook();
    // The checks come before the save, so a refused export writes nothing.
    if (!book || !m_parts.bookViewShown() || !book->canExport())
        return;
    m_saves.fileSaveAll();
    fileExportHelp(m_parts.window, *book);
}

void ExportCommands::fileExportHtmlExecute()
{
    if (m_parts.lexicon)
        exportHtmlSite(m_parts.window, *m_parts.lexicon);
}

void ExportCommands::printExecute(bool pdf)
{
    core::Book *book = m_parts.lexiconFrame->currentBook();
    // Only PDF needs the book's export permission; plain printing needs only the lexicon, a book
    // and the book view.
    if (!m_parts.lexicon || !book || !m_parts.bookViewShown() || (pdf && !book->canExport()))
        return;
    // The topic now open in the help panel is handed to the flow, so printing can start from what
    // the user sees.
    const core::EntryID shown = m_parts.lexiconFrame->helpPanel()->topicId();
    if (pdf)
        pdfFlow(m_parts.window, *m_parts.lexicon, *book, shown);
    else
        printFlow(m_parts.window, *m_parts.lexicon, *book, shown);
}

} // namespace kiv::app
