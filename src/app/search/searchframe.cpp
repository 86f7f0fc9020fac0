#include "searchframe.h"

namespace kiv::app {

SearchFrame::SearchFrame(QWidget *parent) : QFrame(parent) {}
SearchFrame::~SearchFrame() = default;
void SearchFrame::focusSearchText() {}
void SearchFrame::startButtonClick() {}
void SearchFrame::setScope(core::SearchScope scope) { m_scope = scope; }
void SearchFrame::resizeEvent(QResizeEvent *event) { QFrame::resizeEvent(event); }

} // namespace kiv::app
