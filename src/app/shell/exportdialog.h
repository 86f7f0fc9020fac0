#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kiv::app {

// "Exportieren": asks for the separator of the text export ("Trennzeichen", ";" at first).
// Any text is allowed, also an empty one or several characters, as long as a book file could
// hold it: OK stays disabled while it has a character outside Windows-1252.
//
//     ExportDialog dialog(parent);
//     if (dialog.exec() == QDialog::Accepted)
//         core::exportText(book, path, dialog.separator());
class ExportDialog : public QDialog {
    Q_OBJECT

public:
    explicit ExportDialog(QWidget *parent = nullptr);

    // The separator as Windows-1252.
    std::string separator() const;
    QString separatorText() const;
    void setSeparatorText(const QString &text);

    QLineEdit *separatorEdit() const { return m_edit1; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    void edit1Change();

    QLineEdit *m_edit1 = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace kiv::app
