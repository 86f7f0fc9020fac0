/*
 * Keeps a running copy of the view settings and pushes it into the widgets in ShellParts and into
 * the autosave state of SaveCommands. apply() takes the values read at start-up, the menu handlers
 * and the setup dialog's signals each change one or more fields and then redraw from them, and
 * store() copies the fields back out at closing. Every change path writes a field before
 * redrawing, so store() and editSetupExecute() read back what the window shows.
 */
#include "livesettings.h"

#include "controlbar.h"
#include "librarypane.h"
#include "mainactions.h"
#include "savecommands.h"
#include "setupdialog.h"
#include "shellparts.h"

#include "app/bookview/lexiconframe.h"
#include "core/shell/fontsizes.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>

#include <algorithm>

namespace kiv::app {

LiveSettings::LiveSettings(ShellParts &parts, SaveCommands &saves, SetupDialog *setupDialog)
    : m_parts(parts), m_saves(saves), m_setupDialog(setupDialog)
{
    // The dialog passes the whole look at once; all three fields are set before one redraw. The
    // toolbar's own visibility is not part of it.
    connect(m_setupDialog, &SetupDialog::toolBarLookChanged, this, [this](const core::ToolBarLook &look) {
        m_largeIcons = look.largeIcons;
        m_showCaptions = look.showCaptions;
        m_captionsRight = look.captionsRight;
        applyToolBarLook();
    });
    connect(m_setupDialog, &SetupDialog::autoSaveChanged, this, [this](bool running, int minutes) {
        // Minutes are turned into milliseconds by core::autoSaveIntervalMs, in the same
        // setAutoSave-then-applyAutoSave order apply() uses.
        m_saves.setAutoSave(running, core::autoSaveIntervalMs(minutes));
        m_saves.applyAutoSave();
    });
    connect(m_setupDialog, &SetupDialog::minimizeToTrayChanged, this, [this](bool flag) { m_minimizeToTray = flag; });
}

void LiveSettings::apply(const core::Settings &settings)
{
    // Goes first; setFontSize also ticks the matching radio item, so the menu shows the stored
    // size.
    setFontSize(settings.fontSize);
    m_toolbarShown = settings.showToolbar;
    m_showCaptions = settings.showCaptions;
    m_captionsRight = settings.showCaptionsRight;
    m_largeIcons = settings.showLargeIcons;
    applyToolBarLook();
    m_parts.libraryPane->show(); // "Loading..." until the deferred step has filled it
    m_saves.setAutoSave(settings.autoSave, core::autoSaveIntervalMs(settings.autoSaveMinutes));
    m_saves.applyAutoSave();
    m_minimizeToTray = settings.minimizeToTray;
    // A negative stored width becomes 0. The second part gets the rest of the window, at least 1:
    // with a window 988 wide and a width of 140 the sizes are 140 and 848; with 1200 they are 1200
    // and 1.
    m_libraryWidth = std::max(settings.libraryWidth, 0);
    m_parts.splitter1->setSizes({m_libraryWidth, std::max(m_parts.window->width() - m_libraryWidth, 1)});
    // A stored topic list width of 0 falls back to 200.
    m_parts.lexiconFrame->setTreeWidth(settings.topicListWidth == 0 ? 200 : settings.topicListWidth);
}

void LiveSettings::store(core::Settings &values) const
{
    const LibraryPane *pane = m_parts.libraryPane;
    values.fontSize = m_fontSize;
    // isHidden rather than isVisible, so a pane shown inside a hidden or tray-minimized window
    // still counts as shown.
    values.showLibrary = !pane->isHidden();
    // The live width only while the pane is on screen; otherwise the width remembered by the three
    // pane handlers below.
    values.libraryWidth = pane->isVisible() ? pane->width() : m_libraryWidth;
    values.topicListWidth = m_parts.lexiconFrame->treeWidth();
    values.showToolbar = m_toolbarShown;
    values.showLargeIcons = m_largeIcons;
    values.showCaptions = m_showCaptions;
    values.showCaptionsRight = m_captionsRight;
    values.minimizeToTray = m_minimizeToTray;
    values.autoSave = m_saves.autoSaveRunning();
    // Read back from the timer, so the minutes match what autosave really runs with.
    values.autoSaveMinutes = core::autoSaveMinutesOf(m_saves.autoSaveTimer().interval());
}

void LiveSettings::applyToolBarLook()
{
    m_parts.actions->setToolBarLook(m_largeIcons, m_showCaptions, m_captionsRight);
    m_parts.controlBar->setVisible(m_toolbarShown);
    // The row follows the tool bar whichever way its look changed, so no button is ever cut off.
    m_parts.controlBar->setRowHeight(m_parts.toolBar->sizeHint().height() + 4);
    m_parts.scheduleIdle();
}

void LiveSettings::setFontSize(int step)
{
    // Kept even when no step matches, so store() writes any number back unchanged.
    m_fontSize = step;
    HelpPanel *panel = m_parts.lexiconFrame->helpPanel();
    if (const std::optional<core::FontSizeStep> size = core::fontSizeStep(step)) {
        m_parts.actions->fontItem(step)->setChecked(true);
        QFont text = panel->font();
        text.setPointSize(size->textPoints);
        panel->setFont(text);
        QFont title = panel->topicFont();
        title.setPointSize(size->titlePoints);
        panel->setTopicFont(title);
    } else {
        QActionGroup *group = m_parts.actions->fontGroup();
        // An exclusive group will not uncheck its checked item, so exclusivity is off while every
        // tick is cleared.
        group->setExclusive(false);
        for (QAction *item : group->actions())
            item->setChecked(false);
        group->setExclusive(true);
    }
    panel->setTopicId(panel->topicId()); // drawn anew in the new sizes
}

void LiveSettings::toolbarStandardExecute(bool checked)
{
    m_toolbarShown = checked;
    applyToolBarLook();
}

void LiveSettings::toolbarLargeIconsExecute(bool checked)
{
    m_largeIcons = checked;
    applyToolBarLook();
}

void LiveSettings::toolBarShowCaptionsExecute(bool checked)
{
    m_showCaptions = checked;
    applyToolBarLook();
}

void LiveSettings::bookListExecute(bool checked)
{
    // The width is taken before hiding, while the pane still has its real size; an already hidden
    // pane keeps the earlier width.
    if (!checked && m_parts.libraryPane->isVisible())
        m_libraryWidth = m_parts.libraryPane->width();
    m_parts.libraryPane->setVisible(checked);
}

void LiveSettings::libraryPaneClosed()
{
    m_libraryWidth = m_parts.libraryPane->width();
    m_parts.libraryPane->hide();
    m_parts.scheduleIdle();
}

void LiveSettings::librarySplitterMoved()
{
    // A hidden pane has no real width, so only a visible one updates the remembered value.
    if (m_parts.libraryPane->isVisible())
        m_libraryWidth = m_parts.libraryPane->width();
}

void LiveSettings::editSetupExecute()
{
    // Filled from the live fields on every opening; the dialog's changes come back through the
    // signals connected in the constructor.
    SetupValues values;
    values.look.largeIcons = m_largeIcons;
    values.look.showCaptions = m_showCaptions;
    values.look.captionsRight = m_captionsRight;
    values.autoSave = m_saves.autoSaveRunning();
    values.autoSaveMinutes = core::autoSaveMinutesOf(m_saves.autoSaveTimer().interval());
    values.minimizeToTray = m_minimizeToTray;
    m_setupDialog->setValues(values);
    m_parts.prompts.execDialog(*m_setupDialog);
}

} // namespace kiv::app
