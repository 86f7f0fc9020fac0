#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kiv::app {

// The insert-link dialog: a link target (a file chosen with "..." or an address typed in) and
// the text that shows the link. Made anew for each use, so its fields start empty.
class NewLinkForm : public QDialog {
    Q_OBJECT

public:
    // Returns the chosen file's full path, or an empty string when the user cancelled.
    using ChooseFileFn = std::function<QString(QWidget *parent)>;

    explicit NewLinkForm(QWidget *parent = nullptr);

    QString linkTarget() const;
    QString linkText() const;

    // Tests put their own chooser here instead of the file dialog.
    void setFileChooser(ChooseFileFn chooser) { m_chooseFile = std::move(chooser); }

    QLineEdit *edit1() const { return m_edit1; } // the link text
    QLineEdit *edit2() const { return m_edit2; } // the link target
    QToolButton *speedButton1() const { return m_speedButton1; }
    QPushButton *button1() const { return m_button1; } // "OK"
    QPushButton *button2() const { return m_button2; } // "Abbruch"

    // "...": the target becomes the file's full path, the text its name without the folder.
    void speedButton1Click();

private:
    QLabel *m_label3 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QLineEdit *m_edit1 = nullptr;
    QLineEdit *m_edit2 = nullptr;
    QToolButton *m_speedButton1 = nullptr;
    QPushButton *m_button1 = nullptr;
    QPushButton *m_button2 = nullptr;
    ChooseFileFn m_chooseFile;
};

} // namespace kiv::app
