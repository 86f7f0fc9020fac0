#pragma once

#include <QPixmap>
#include <QWidget>

#include <cstdint>

class QHBoxLayout;

namespace kiv::app {

// The bar at the top of the main window that holds the toolbar, on a background that fades from
// the light edge at the top through the face colour to the shadow at the bottom.
//
// Use: ControlBar *bar = new ControlBar(window); bar->setToolBar(toolBar); put the bar where the
// toolbar would go (QMainWindow::setMenuWidget under the menu, or a layout). Its height follows
// the toolbar: setRowHeight(toolBar->sizeHint().height() + 4). A double-click on the bar outside
// the toolbar emits doubleClicked (the window opens "Einstellungen").
class ControlBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool autoBackground READ autoBackground WRITE setAutoBackground)

public:
    explicit ControlBar(QWidget *parent = nullptr);

    bool autoBackground() const { return m_autoBackground; }
    void setAutoBackground(bool on);

    // Puts the toolbar at the left edge of the bar; the bar does not own a toolbar before.
    void setToolBar(QWidget *toolBar);
    QWidget *toolBar() const { return m_toolBar; }
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }

    // The tile that forms the background: 100 pixels wide, as high as the bar.
    const QPixmap &background() const { return m_background; }
    // Makes the tile again when the face colour or the height changed since the last time.
    void updateBackground();

signals:
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_autoBackground = true;
    QWidget *m_toolBar = nullptr;
    QHBoxLayout *m_layout = nullptr;
    int m_rowHeight = 0;
    QPixmap m_background;
    std::uint32_t m_face = 0;
    int m_height = -1;
};

} // namespace kiv::app
