#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace kiv::app {

// The main window's messages, yes/no questions and modal dialogs, each replaceable so that tests
// run without modal windows.
class ShellPrompts {
public:
    // Shows one message and returns when the user has confirmed it.
    using MessageBoxFn = std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text)>;
    // A yes/no question; true for yes.
    using QuestionFn = std::function<bool(const QString &caption, const QString &text)>;
    // Runs a modal dialog (settings, about box, import wizard).
    using ExecDialogFn = std::function<void(QDialog &dialog)>;

    // Message boxes and questions open over `parent`; "Nein" is the default answer.
    explicit ShellPrompts(QWidget *parent);

    void setMessageBoxHandler(MessageBoxFn handler) { m_showMessage = std::move(handler); }
    void setQuestionHandler(QuestionFn handler) { m_askQuestion = std::move(handler); }
    void setDialogRunner(ExecDialogFn runner) { m_execDialog = std::move(runner); }

    void showMessage(QMessageBox::Icon icon, const QString &caption, const QString &text) const;
    bool askQuestion(const QString &caption, const QString &text) const;
    void execDialog(QDialog &dialog) const;

private:
    MessageBoxFn m_showMessage;
    QuestionFn m_askQuestion;
    ExecDialogFn m_execDialog;
};

// Core messages end their lines with CR LF; a label wants plain line feeds.
QString messageText(const std::string &cp1252);

} // namespace kiv::app
