/*
 * Draws the main window's top bar, either with a vertical gradient tile made from the palette's
 * light, button and dark colours or with the plain button colour when automatic background is off.
 * The tile is cached together with the face colour and the height it was made for. Resizes,
 * palette or style changes and every paint call updateBackground, which remakes the tile only when
 * one of these differs. The toolbar placed in the bar is made transparent so that the tile shows
 * through it.
 */
#include "controlbar.h"

#include "core/shell/gradient.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>

#include <algorithm>

namespace kiv::app {

namespace {

core::Rgb toRgb(const QColor &c) { return core::rgb(c.red(), c.green(), c.blue()); }

} // namespace

ControlBar::ControlBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ControlBar1"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(0);
    // The stretch keeps the toolbar, which is inserted at index 0, at the left edge.
    m_layout->addStretch(1);
}

void ControlBar::setAutoBackground(bool on)
{
    if (on == m_autoBackground)
        return;
    m_autoBackground = on;
    // Made anew when switched on again: the face colour may have changed meanwhile.
    m_height = -1;
    updateBackground();
    update();
}

void ControlBar::setToolBar(QWidget *toolBar)
{
    if (m_toolBar)
        m_layout->removeWidget(m_toolBar);
    m_toolBar = toolBar;
    if (!toolBar)
        return;
    // The bar's gradient shows through the toolbar.
    if (auto *bar = qobject_cast<QToolBar *>(toolBar)) {
        bar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
        bar->setMovable(false);
        bar->setFloatable(false);
    }
    toolBar->setAutoFillBackground(false);
    m_layout->insertWidget(0, toolBar, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void ControlBar::setRowHeight(int height)
{
    m_rowHeight = height;
    // A positive height fixes the bar, while zero or less lifts both limits and leaves the height
    // to the layout.
    if (height > 0)
        setFixedHeight(height);
    else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

void ControlBar::updateBackground()
{
    if (!m_autoBackground)
        return;
    const core::Rgb face = toRgb(palette().color(QPalette::Button));
    // A tile one pixel high or less is always made again, even when face and height match.
    if (face == m_face && height() == m_height && m_background.height() > 1)
        return;
    const std::vector<core::Rgb> rows = core::controlBarGradient(
        height(), face, toRgb(palette().color(QPalette::Light)), toRgb(palette().color(QPalette::Dark)));
    // The tile is 100 pixels wide with one row per gradient colour; paintEvent repeats it across
    // the width.
    QImage image(100, static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const core::Rgb c = rows[static_cast<std::size_t>(y)];
        const QRgb pixel = qRgb(core::redOf(c), core::greenOf(c), core::blueOf(c));
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line, line + image.width(), pixel);
    }
    m_background = QPixmap::fromImage(image);
    m_face = face;
    m_height = m_background.height();
    update();
    // Children are repainted so that transparent ones pick up the new tile.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->update();
}

void ControlBar::resizeEvent(QResizeEvent *event)
{
    updateBackground();
    QWidget::resizeEvent(event);
}

void ControlBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_autoBackground) {
        updateBackground();
        painter.drawTiledPixmap(rect(), m_background);
    } else {
        painter.fillRect(rect(), palette().color(QPalette::Button));
    }
}

void ControlBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only a left double-click is consumed; other buttons go on to QWidget.
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void ControlBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        updateBackground();
        update();
    }
}

} // namespace kiv::app
