#include "setupdialog.h"

namespace kiv::app {

SetupDialog::SetupDialog(QWidget *parent) : QDialog(parent) {}
void SetupDialog::setValues(const SetupValues &values) { m_values = values; }
void SetupDialog::captionModeChosen(core::CaptionMode) {}
void SetupDialog::minutesTyped(const QString &) {}
void SetupDialog::minutesFinished() {}

} // namespace kiv::app
