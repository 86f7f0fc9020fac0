#pragma once

#include "core/engine/entryid.h"

#include <QObject>

#include <string>

class QPoint;

namespace kiv::core {
class Book;
}

namespace kiv::app {

struct ShellParts;

// Which book and entry are on display: the book buttons of the library pane, links and search
// hits, the back and forward history with its drop-down lists, and the search bar.
class BookNavigator : public QObject {
    Q_OBJECT

public:
    explicit BookNavigator(ShellParts &parts);

    // ShowBook: makes the book the one the book view shows, optionally with its first entry.
    void showBook(core::Book *book, bool selectFirst);
    // GoToTopic: shows an entry by identifier, switching books when needed; `navigating` marks a
    // history move, which keeps the forward list.
    void goToTopic(core::EntryID id, bool navigating);
    void highlightSearchText(const std::string &text);
    // The start picture gives way to a blank page; the book view stays.
    void hideStartFrame();

    // AddBookButton and RebuildLibraryPane of the library pane.
    void addBookButton(core::Book *book);
    void rebuildLibraryPane();
    void bookButtonClick(core::Book *book);
    void bookButtonContextPopup(core::Book *book, const QPoint &globalPos);

    void browseBackExecute();
    void browseForwardExecute();
    void browseHistoryPopup();
    void browseFuturePopup();
    void editSearchExecute();

    // Shows an entry of the current book again after the panel was cleared; nothing when the
    // entry is gone or the panel shows another one.
    void showAgain(core::EntryID id);

private:
    ShellParts &m_parts;
};

} // namespace kiv::app
