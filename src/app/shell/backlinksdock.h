#pragma once

#include "core/backlinks/backlinkindex.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QDockWidget;

namespace kiv::core {
class Lexicon;
}

namespace kiv::app {

class BacklinksPanel;
class BookNavigator;
struct ShellParts;

// "Erwähnt in": the entries that link to the one on display, in a dock below the book view with
// its toggle in the "Ansicht" menu. The index behind it is made in idle time, a slice per call.
class BacklinksDock : public QObject {
    Q_OBJECT

public:
    BacklinksDock(ShellParts &parts, BookNavigator &navigator);

    // Makes the dock, shown or not as the settings say.
    void build(bool visible);
    bool isShown() const;
    // One slice of the index; true when there was work to do.
    bool step(core::Lexicon &lexicon);

private:
    void update();

    ShellParts &m_parts;
    BookNavigator &m_navigator;
    core::BacklinkIndex m_index;
    QDockWidget *m_dock = nullptr;
    BacklinksPanel *m_panel = nullptr;
    QTimer m_timer; // follows the entry on display while the list is shown
    bool m_storeChosen = false;
};

// Where the index of the library in `libraryFolder` is kept between runs: in the user's cache
// folder, one file per library folder. Empty when there is no cache folder to write to.
QString backlinksStoreFile(const QString &libraryFolder);

} // namespace kiv::app
