#include "controlbar.h"

namespace kiv::app {

ControlBar::ControlBar(QWidget *parent) : QWidget(parent) {}
void ControlBar::setAutoBackground(bool on) { m_autoBackground = on; }
void ControlBar::setToolBar(QWidget *toolBar) { m_toolBar = toolBar; }
void ControlBar::setRowHeight(int height) { m_rowHeight = height; }
void ControlBar::updateBackground() {}
void ControlBar::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void ControlBar::paintEvent(QPaintEvent *event) { QWidget::paintEvent(event); }
void ControlBar::mouseDoubleClickEvent(QMouseEvent *event) { QWidget::mouseDoubleClickEvent(event); }
void ControlBar::changeEvent(QEvent *event) { QWidget::changeEvent(event); }

} // namespace kiv::app
