/*
 * Builds the widget tree of the client area and stores each widget pointer in ShellParts, which is
 * how the other helpers reach them afterwards. Both splitters keep their first part at its size
 * and give all extra room to the second, and neither lets a part collapse to nothing. parts.window
 * must exist as well as parts.actions, and this has to run once, before anything reads the widget
 * fields.
 */
#include "mainlayout.h"

#include "controlbar.h"
#include "librarypane.h"
#include "mainactions.h"
#include "shellparts.h"
#include "startframe.h"

#include "app/bookview/lexiconframe.h"
#include "app/search/searchframe.h"

#include <QMainWindow>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kiv::app {

namespace {

// Handle width of both splitters, in pixels.
constexpr int kSplitterWidth = 4;

} // namespace

void buildMainLayout(ShellParts &parts)
{
    auto *central = new QWidget(parts.window);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    parts.controlBar = new ControlBar(central);
    parts.controlBar->setObjectName(QStringLiteral("ControlBar1"));
    // The tool bar is parented to the control bar rather than added to the window's tool bar area.
    parts.toolBar = parts.actions->buildToolBar(parts.controlBar);
    parts.controlBar->setToolBar(parts.toolBar);
    column->addWidget(parts.controlBar);

    parts.splitter1 = new QSplitter(Qt::Horizontal, central);
    parts.splitter1->setObjectName(QStringLiteral("Splitter1"));
    parts.splitter1->setHandleWidth(kSplitterWidth);
    parts.splitter1->setChildrenCollapsible(false);
    // Stretch 1: the splitter takes all the height below the control bar.
    column->addWidget(parts.splitter1, 1);

    parts.libraryPane = new LibraryPane(parts.splitter1);
    parts.splitter1->addWidget(parts.libraryPane);

    auto *panel1 = new QWidget(parts.splitter1);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto *clientColumn = new QVBoxLayout(panel1);
    clientColumn->setContentsMargins(0, 0, 0, 0);
    parts.splitter2 = new QSplitter(Qt::Vertical, panel1);
    parts.splitter2->setObjectName(QStringLiteral("Splitter2"));
    parts.splitter2->setHandleWidth(kSplitterWidth);
    parts.splitter2->setChildrenCollapsible(false);
    clientColumn->addWidget(parts.splitter2);
    parts.searchFrame = new SearchFrame(parts.splitter2);
    // Hidden from the start; its splitter part takes no room until it is shown.
    parts.searchFrame->hide();
    parts.splitter2->addWidget(parts.searchFrame);
    parts.pages = new QStackedWidget(parts.splitter2);
    // The pages keep at least 120 pixels, so the search frame above cannot squeeze them away.
    parts.pages->setMinimumHeight(120);
    parts.splitter2->addWidget(parts.pages);
    parts.splitter2->setStretchFactor(0, 0);
    parts.splitter2->setStretchFactor(1, 1);
    parts.startFrame = new StartFrame(parts.pages);
    parts.lexiconFrame = new LexiconFrame(parts.pages);
    parts.blankPage = new QWidget(parts.pages);
    parts.pages->addWidget(parts.startFrame);
    parts.pages->addWidget(parts.lexiconFrame);
    parts.pages->addWidget(parts.blankPage);
    parts.pages->setCurrentWidget(parts.startFrame);
    // Added only after its contents exist, as the second part of splitter1 beside the library
    // pane.
    parts.splitter1->addWidget(panel1);
    parts.splitter1->setStretchFactor(0, 0);
    parts.splitter1->setStretchFactor(1, 1);
    parts.window->setCentralWidget(central);
}

} // namespace kiv::app
