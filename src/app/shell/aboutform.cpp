#include "aboutform.h"

namespace kiv::app {

AboutForm::AboutForm(QWidget *parent) : QDialog(parent) {}
void AboutForm::run(QWidget *) {}
void AboutForm::label1Click() {}
bool AboutForm::eventFilter(QObject *watched, QEvent *event) { return QDialog::eventFilter(watched, event); }

} // namespace kiv::app
