#pragma once

#include "core/shell/booklifecycle.h"

#include <QDialog>
#include <QMessageBox>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kiv::core {
class Lexicon;
}

namespace kiv::app {

// "Buch hinzufügen": puts a book file, or a book to be fetched from an "http://" or "https://"
// address, into the library.
//
// Use: core::AddBookResult r = AddBookDialog::run(parent, lexicon, programFolder);
// Added: the book is already appended to the library; give it a button and show it.
// AlreadyInLibrary: the file is a book of the library (the dialog has said so); show r.book.
// None: cancelled. The dialog reports failures itself and stays open, so Failed never returns.
class AddBookDialog : public QDialog {
    Q_OBJECT

public:
    // Returns the chosen file's full path, or an empty string when the user cancelled.
    using ChooseFileFn = std::function<QString(QWidget *parent)>;
    // Shows one message and returns when the user has confirmed it.
    using MessageBoxFn = std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text)>;

    AddBookDialog(core::Lexicon &lexicon, std::string programFolder, QWidget *parent = nullptr);

    static core::AddBookResult run(QWidget *parent, core::Lexicon &lexicon, const std::string &programFolder);

    // What OK made; nothing after cancel.
    const core::AddBookResult &addResult() const { return m_result; }

    // Tests put their own chooser and message box here.
    void setFileChooser(ChooseFileFn chooser) { m_chooseFile = std::move(chooser); }
    void setMessageBoxHandler(MessageBoxFn handler) { m_showMessage = std::move(handler); }

    QLineEdit *edit1() const { return m_edit1; } // "Quelle:"
    QToolButton *browseButton() const { return m_browseButton; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void speedButton1Click(); // browse
    void buttonOkClick();

private:
    core::Lexicon &m_lexicon;
    std::string m_programFolder;
    core::AddBookResult m_result;
    ChooseFileFn m_chooseFile;
    MessageBoxFn m_showMessage;

    QLabel *m_heading = nullptr;
    QLineEdit *m_edit1 = nullptr;
    QToolButton *m_browseButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace kiv::app
