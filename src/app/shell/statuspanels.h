#pragma once

#include <QString>
#include <Qt>

#include <array>
#include <functional>

class QLabel;
class QMainWindow;

namespace kiv::app {

// The four panels of the status bar: indexing, entry position, insert mode, link target or clock.
class StatusPanels {
public:
    // Adds the panels to the window's status bar, the insert mode showing "not inserting".
    explicit StatusPanels(QMainWindow &window);

    static constexpr int kCount = 4;
    QLabel *panel(int index) const { return m_panels[static_cast<std::size_t>(index)]; }
    // An index outside 0 to 3 is ignored.
    void setText(int index, const QString &text, Qt::Alignment alignment);
    // Called when panel 3 is emptied (the mouse left a link), so the clock can come back at once.
    void setLinkPanelCleared(std::function<void()> handler) { m_linkPanelCleared = std::move(handler); }
    void showInsertMode(bool insert);

private:
    std::array<QLabel *, kCount> m_panels{};
    std::function<void()> m_linkPanelCleared;
};

} // namespace kiv::app
