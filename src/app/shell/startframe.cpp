#include "startframe.h"

namespace kiv::app {

StartFrame::StartFrame(QWidget *parent) : QWidget(parent) {}
void StartFrame::frameResize() {}
void StartFrame::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }
void StartFrame::paintEvent(QPaintEvent *event) { QWidget::paintEvent(event); }

} // namespace kiv::app
