#pragma once

#include "core/shell/settings.h"

#include <QObject>

namespace kiv::app {

class SaveCommands;
class SetupDialog;
struct ShellParts;

// The settings the user changes while the program runs: the font size, the tool bar's look,
// the library pane and its width, autosave and minimizing to the tray. Applied to the window at
// start-up, changed by the "Ansicht" menu and "Einstellungen", written back at closing.
class LiveSettings : public QObject {
    Q_OBJECT

public:
    // `setupDialog` is the one "Einstellungen" dialog of the whole run.
    LiveSettings(ShellParts &parts, SaveCommands &saves, SetupDialog *setupDialog);

    // The values read at start-up, applied to the window.
    void apply(const core::Settings &settings);
    // Puts the running values into `values`; the rest is left as it is.
    void store(core::Settings &values) const;

    // SetFontSize: step 1 to 5 sets the topic panel's fonts; any other number is only kept.
    void setFontSize(int step);
    int fontSize() const { return m_fontSize; }
    bool toolbarShown() const { return m_toolbarShown; }
    bool largeIcons() const { return m_largeIcons; }
    bool showCaptions() const { return m_showCaptions; }
    bool minimizeToTray() const { return m_minimizeToTray; }

    void toolbarStandardExecute(bool checked);
    void toolbarLargeIconsExecute(bool checked);
    void toolBarShowCaptionsExecute(bool checked);
    void bookListExecute(bool checked);
    void editSetupExecute();
    // The pane's own close button; the splitter dragged. Either way the width is kept, so a
    // hidden pane still writes the width it had.
    void libraryPaneClosed();
    void librarySplitterMoved();

private:
    void applyToolBarLook();

    ShellParts &m_parts;
    SaveCommands &m_saves;
    SetupDialog *m_setupDialog;
    int m_fontSize = core::Settings{}.fontSize;
    bool m_toolbarShown = true;
    bool m_largeIcons = true;
    bool m_showCaptions = true;
    bool m_captionsRight = false;
    bool m_minimizeToTray = false;
    int m_libraryWidth = 140;
};

} // namespace kiv::app
