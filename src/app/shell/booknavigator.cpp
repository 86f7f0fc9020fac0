/*
 * Moves the book view between books and entries, working on the library pane, the lexicon frame
 * and the frame's navigation history, all reached through the shared ShellParts. showBook is the
 * common step that switches the frame to a book. goToTopic asks the core for a jump plan and calls
 * showBook only when the book must change or the view is hidden. Back, forward and the history
 * drop-down lists all end in goToTopic with navigating set.
 */
#include "booknavigator.h"

#include "booksymbol.h"
#include "librarypane.h"
#include "mainactions.h"
#include "qtcodec.h"
#include "shellparts.h"
#include "startframe.h"

#include "app/bookview/entrytreemodel.h"
#include "app/bookview/lexiconframe.h"
#include "app/search/searchframe.h"
#include "core/engine/book.h"
#include "core/shell/booklifecycle.h"
#include "core/shell/navigationhistory.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBox>
#include <QTreeView>

#include <algorithm>

namespace kiv::app {

namespace {

// Height in pixels given to the search frame when it opens; the rest of the column goes to the
// other pane, but at least 120.
constexpr int kSearchHeight = 230;

} // namespace

BookNavigator::BookNavigator(ShellParts &parts) : m_parts(parts) {}

// ---- The library pane and the book view -------------------------------------------------------

void BookNavigator::addBookButton(core::Book *book)
{
    m_parts.libraryPane->addBookButton(book);
    m_parts.scheduleIdle(); // a new book has titles to index
}

void BookNavigator::rebuildLibraryPane()
{
    if (m_parts.lexicon)
        m_parts.libraryPane->rebuild(*m_parts.lexicon);
}

void BookNavigator::showBook(core::Book *book, bool selectFirst)
{
    if (!book)
        return;
    LexiconFrame *frame = m_parts.lexiconFrame;
    HelpPanel *panel = frame->helpPanel();
    m_parts.libraryPane->openGroupOf(book);
    // Clearing the panel hands an edited entry back to its book. When the book stays, the entry
    // on display comes back afterwards, unless the first entry is asked for.
    const core::EntryID shown = m_parts.bookViewShown() && frame->currentBook() == book ? panel->topicId() : 0;
    if (m_parts.bookViewShown())
        panel->setTopicId(0);
    frame->setBook(book);
    // An empty book is shown with nothing selected, and without selectFirst the entry shown before
    // is brought back.
    if (selectFirst && frame->topLevelCount() > 0)
        frame->selectNode(frame->treeModel()->index(0, 0));
    else if (!selectFirst)
        showAgain(shown);
    m_parts.pages->setCurrentWidget(frame); // also hides the start frame
    m_parts.updateActions();
}

void BookNavigator::showAgain(core::EntryID id)
{
    LexiconFrame *frame = m_parts.lexiconFrame;
    const core::Book *book = frame->currentBook();
    const core::Entry *entry = book && id > 0 ? book->entryById(id) : nullptr;
    // An entry that the panel already shows is left alone; only a cleared panel is filled again.
    if (entry && !entry->deleted && frame->helpPanel()->topicId() == 0)
        frame->helpPanel()->setTopicId(id); // selects its node again, too
}

void BookNavigator::hideStartFrame()
{
    if (m_parts.pages->currentWidget() == m_parts.startFrame)
        m_parts.pages->setCurrentWidget(m_parts.blankPage);
}

void BookNavigator::bookButtonClick(core::Book *book)
{
    m_parts.libraryPane->openGroupOf(book);
    // The wait cursor covers the book switch and the focus move; nothing in between returns, so
    // set and restore stay paired.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showBook(book, true);
    if (m_parts.bookViewShown())
        m_parts.lexiconFrame->topicsView()->setFocus();
    else
        m_parts.libraryPane->categoryBar()->setFocus();
    QApplication::restoreOverrideCursor();
}

void BookNavigator::bookButtonContextPopup(core::Book *book, const QPoint &globalPos)
{
    // The clicked book is shown and the actions are refreshed first, so the menu's items apply to
    // that book.
    bookButtonClick(book);
    m_parts.updateActions();
    m_parts.actions->bookButtonMenu()->popup(globalPos);
}

void BookNavigator::goToTopic(core::EntryID id, bool navigating)
{
    if (!m_parts.lexicon)
        return;
    LexiconFrame *frame = m_parts.lexiconFrame;
    const core::TopicJump jump = core::planGoToTopic(*m_parts.lexicon, frame->currentBook(), id);
    if (!jump.show)
        return;
    core::NavigationHistory &history = frame->history();
    // The flag is on only around the show and the panel change, so the history can tell a back or
    // forward move from an ordinary jump.
    history.setNavigating(navigating);
    // A jump within the shown book skips showBook, so the tree is not reloaded.
    if (jump.switchBook || !m_parts.bookViewShown())
        showBook(jump.book, false);
    frame->helpPanel()->setTopicId(id);
    history.setNavigating(false);
    m_parts.updateActions();
}

void BookNavigator::highlightSearchText(const std::string &text)
{
    m_parts.lexiconFrame->helpPanel()->highlightText(text);
}

void BookNavigator::editSearchExecute()
{
    SearchFrame *search = m_parts.searchFrame;
    QSplitter *column = m_parts.splitter2;
    // The sizes are set only as the frame opens, so an open frame keeps the user's split. A
    // 500-pixel column gets 230 and 270; a 300-pixel column gets 230 and 120.
    if (!search->isVisible())
        column->setSizes({kSearchHeight, std::max(column->height() - kSearchHeight, 120)});
    search->show();
    search->focusSearchText();
    hideStartFrame();
}

// ---- History ---------------------------------------------------------------------------------

void BookNavigator::browseBackExecute()
{
    m_parts.lexiconFrame->history().goBack([this](core::EntryID id) { goToTopic(id, true); });
}

void BookNavigator::browseForwardExecute()
{
    m_parts.lexiconFrame->history().goForward([this](core::EntryID id) { goToTopic(id, true); });
}

void BookNavigator::browseHistoryPopup()
{
    QMenu *menu = m_parts.actions->backMenu();
    // The menu is rebuilt on each popup and stays empty without a lexicon.
    menu->clear();
    if (!m_parts.lexicon)
        return;
    for (const core::HistoryMenuItem &item : m_parts.lexiconFrame->history().backMenu(*m_parts.lexicon)) {
        QAction *a = menu->addAction(item.symbol >= 0 ? bookSymbolIcon(item.symbol) : QIcon(), toQString(item.caption));
        // The tag is captured by value, so each action asks the history for its own item when
        // chosen.
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            m_parts.lexiconFrame->history().backMenuClick(tag, [this](core::EntryID id) { goToTopic(id, true); });
        });
    }
}

void BookNavigator::browseFuturePopup()
{
    QMenu *menu = m_parts.actions->forwardMenu();
    menu->clear();
    if (!m_parts.lexicon)
        return;
    for (const core::HistoryMenuItem &item : m_parts.lexiconFrame->history().forwardMenu(*m_parts.lexicon)) {
        QAction *a = menu->addAction(item.symbol >= 0 ? bookSymbolIcon(item.symbol) : QIcon(), toQString(item.caption));
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, tag] {
            m_parts.lexiconFrame->history().forwardMenuClick(tag, [this](core::EntryID id) { goToTopic(id, true); });
        });
    }
}

} // namespace kiv::app
