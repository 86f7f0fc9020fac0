/*
 * Builds the separator dialog: a heading, one line edit with its label, a hidden warning and
 * OK/Abbruch. Every text change runs edit1Change. That check turns OK off and shows the warning
 * whenever the text has a character with no Windows-1252 form. The caller reads the result through
 * separator(), which gives the converted bytes, or through separatorText().
 */
#include "exportdialog.h"

#include "qtcodec.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kiv::app {

ExportDialog::ExportDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Exportieren"));

    auto *heading = new QLabel(tr("Export-Optionen"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    m_edit1 = new QLineEdit(QStringLiteral(";"), this);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setMinimumWidth(160);
    auto *label = new QLabel(tr("Trennzeichen"), this);
    label->setBuddy(m_edit1);
    auto *form = new QFormLayout;
    form->setContentsMargins(12, 4, 0, 0);
    form->addRow(label, m_edit1);

    m_hint = new QLabel(tr("Nur Zeichen des Windows-Zeichensatzes sind m\u00F6glich."), this);
    QPalette warn = m_hint->palette();
    warn.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    m_hint->setPalette(warn);
    m_hint->setVisible(false);

    auto *buttons = new QDialogButtonBox(this);
    m_okButton = buttons->addButton(QDialogButtonBox::Ok);
    m_okButton->setText(tr("OK"));
    m_okButton->setDefault(true);
    m_cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancelButton->setText(tr("Abbruch"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the edit already holds ";", so the check does not run for that text; OK
    // starts enabled and the warning hidden.
    connect(m_edit1, &QLineEdit::textChanged, this, &ExportDialog::edit1Change);

    auto *layout = new QVBoxLayout(this);
    // With a fixed-size constraint the dialog resizes itself to its contents when the warning
    // appears or disappears.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(m_hint);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The starting ";" is selected, so the first keystroke replaces it.
    m_edit1->selectAll();
}

std::string ExportDialog::separator() const { return toCp1252(m_edit1->text()); }

QString ExportDialog::separatorText() const { return m_edit1->text(); }

void ExportDialog::setSeparatorText(const QString &text)
{
    // setText emits textChanged, so edit1Change checks the new text at once and OK and the warning
    // follow it.
    m_edit1->setText(text);
    m_edit1->selectAll();
}

void ExportDialog::edit1Change()
{
    // A character the text file cannot hold would silently become "?" in every line.
    const QString text = m_edit1->text();
    // The converted text is thrown away; the call runs only to learn through `lossless` whether
    // any character had to become the '?' replacement. For example, "|" keeps OK enabled, while
    // "→" turns it off.
    bool lossless = true;
    (void)core::utf16ToCp1252(std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()),
                                                  static_cast<std::size_t>(text.size())),
                              '?', &lossless);
    m_okButton->setEnabled(lossless);
    m_hint->setVisible(!lossless);
}

} // namespace kiv::app
