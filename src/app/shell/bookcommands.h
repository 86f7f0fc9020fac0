#pragma once

#include "core/shell/booklifecycle.h"

#include <QObject>

#include <functional>

namespace kiv::core {
class Book;
}

namespace kiv::app {

class BookDialog;
class BookNavigator;
class SaveCommands;
class StatusPanels;
struct ShellParts;

// The commands that change which books the library holds or what a book is: a new book, adding
// a book file, the book's properties, deleting it, the text import and the update from the
// Internet.
class BookCommands : public QObject {
    Q_OBJECT

public:
    // The book dialog: true on OK; `changed` reports a new name, symbol or category.
    using BookDialogFn = std::function<bool(core::Book &book, bool newBookMode, bool *changed)>;
    // The add-book dialog: what it added or found.
    using AddBookFn = std::function<core::AddBookResult()>;

    // `bookDialog` is the one book dialog of the whole run.
    BookCommands(ShellParts &parts, BookNavigator &navigator, SaveCommands &saves, StatusPanels &status,
                 BookDialog *bookDialog);

    // Tests put their own dialogs here instead of modal windows.
    void setBookDialogRunner(BookDialogFn runner) { m_runBookDialog = std::move(runner); }
    void setAddBookRunner(AddBookFn runner) { m_runAddBook = std::move(runner); }

    void fileNewBookExecute();
    void fileOpenExecute();
    void editPropertiesExecute();
    void fileDeleteExecute();
    void fileImportExecute();
    void fileInternetExecute();

private:
    bool runBookDialog(core::Book &book, bool newBookMode, bool *changed);
    // A book made here joins the library, gets its button and is shown.
    void addToLibrary(std::unique_ptr<core::Book> book);

    ShellParts &m_parts;
    BookNavigator &m_navigator;
    SaveCommands &m_saves;
    StatusPanels &m_status;
    BookDialog *m_bookDialog;
    BookDialogFn m_runBookDialog;
    AddBookFn m_runAddBook;
};

} // namespace kiv::app
