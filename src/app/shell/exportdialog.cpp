#include "exportdialog.h"

#include <QLineEdit>

namespace kiv::app {

ExportDialog::ExportDialog(QWidget *parent) : QDialog(parent), m_edit1(new QLineEdit(QStringLiteral(";"), this)) {}
std::string ExportDialog::separator() const { return ";"; }
QString ExportDialog::separatorText() const { return m_edit1->text(); }
void ExportDialog::setSeparatorText(const QString &text) { m_edit1->setText(text); }

} // namespace kiv::app
