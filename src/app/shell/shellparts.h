#pragma once

#include "shellprompts.h"

#include "core/engine/lexicon.h"

#include <functional>
#include <memory>
#include <string>

class QMainWindow;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QWidget;

namespace kiv::app {

class ControlBar;
class LexiconFrame;
class LibraryPane;
class MainActions;
class SearchFrame;
class StartFrame;

// What the main window's command helpers share: its views, the library once it has been read,
// the user's dialogs, and the two calls back into the window that nearly every command makes.
// The window owns it; the helpers hold a reference.
struct ShellParts {
    explicit ShellParts(QMainWindow *mainWindow);

    // The book view is the page on display (not the start picture or the blank page).
    bool bookViewShown() const;

    QMainWindow *window;
    MainActions *actions = nullptr;
    ControlBar *controlBar = nullptr;
    QToolBar *toolBar = nullptr;
    QSplitter *splitter1 = nullptr; // the library pane beside the client area
    LibraryPane *libraryPane = nullptr;
    QSplitter *splitter2 = nullptr; // the search bar above the pages
    SearchFrame *searchFrame = nullptr;
    QStackedWidget *pages = nullptr; // the start picture, the book view or a blank page
    StartFrame *startFrame = nullptr;
    LexiconFrame *lexiconFrame = nullptr;
    QWidget *blankPage = nullptr;

    // Absent until the library has been loaded after the first show.
    std::unique_ptr<core::Lexicon> lexicon;
    std::string libraryFolder;
    bool loaded = false;
    bool loading = false;

    ShellPrompts prompts;
    // ActionList1Update: every enabling rule at once.
    std::function<void()> updateActions;
    // Asks for the idle handler to run once the event queue is empty.
    std::function<void()> scheduleIdle;
};

} // namespace kiv::app
