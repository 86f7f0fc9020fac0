#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace kiv::app {

// "Exportieren": asks for the separator of the text export ("Trennzeichen", ";" at first).
// Any text is allowed, also an empty one or several characters.
//
//     ExportDialog dialog(parent);
//     if (dialog.exec() == QDialog::Accepted)
//         core::exportText(book, path, dialog.separator());
class ExportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ExportDialog(QWidget *parent = nullptr);

    // The separator as Windows-1252; a character without a Windows-1252 form becomes "?".
    std::string separator() const;
    QString separatorText() const;
    void setSeparatorText(const QString &text);

    QLineEdit *separatorEdit() const { return m_edit1; }

private:
    QLineEdit *m_edit1 = nullptr;
};

} // namespace kiv::app
