/*
 * Builds four fixed-width labels in the window's status bar and routes text into them by index.
 * Panel 2 shows the insert mode and is widened to fit its longest word. Emptying panel 3 fires the
 * callback registered through setLinkPanelCleared.
 */
#include "statuspanels.h"

#include "qtcodec.h"

#include "core/shell/actionenabling.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>

namespace kiv::app {

namespace {

// Widths in pixels of panels 0 to 3, read by index in the constructor, so the array needs kCount
// entries.
constexpr int kStatusWidths[] = {140, 150, 30, 200};

} // namespace

StatusPanels::StatusPanels(QMainWindow &window)
{
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto *panel = new QLabel(&window);
        panel->setFixedWidth(kStatusWidths[i]);
        panel->setContentsMargins(4, 0, 4, 0);
        window.statusBar()->addWidget(panel);
        m_panels[i] = panel;
    }
    QLabel *insert = panel(2);
    insert->setAlignment(Qt::AlignCenter);
    // Wide enough for "EINF" in the running font, never narrower than its 30 pixels.
    insert->setContentsMargins(0, 0, 0, 0);
    insert->setFixedWidth(
        std::max(kStatusWidths[2], insert->fontMetrics().horizontalAdvance(QStringLiteral("EINF")) + 8));
    showInsertMode(false);
}

void StatusPanels::setText(int index, const QString &text, Qt::Alignment alignment)
{
    if (index < 0 || index >= kCount)
        return;
    panel(index)->setAlignment(alignment);
    panel(index)->setText(text);
    // The callback fires only when panel 3 is emptied, and only if one has been set.
    if (index == 3 && text.isEmpty() && m_linkPanelCleared)
        m_linkPanelCleared();
}

void StatusPanels::showInsertMode(bool insert) { panel(2)->setText(toQString(core::insertModeText(insert))); }

} // namespace kiv::app
