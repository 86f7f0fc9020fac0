/*
 * The default handlers open real Qt message boxes over the parent. Every call goes through the
 * stored handler, so a replacement sees every prompt. messageText prepares core text for those
 * boxes.
 */
#include "shellprompts.h"

#include "qtcodec.h"

#include <QDialog>

namespace kiv::app {

ShellPrompts::ShellPrompts(QWidget *parent)
{
    // The parent is captured as a pointer, so it must outlive these handlers.
    m_showMessage = [parent](QMessageBox::Icon icon, const QString &caption, const QString &text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
        box.exec();
    };
    m_askQuestion = [parent](const QString &caption, const QString &text) {
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
}

void ShellPrompts::showMessage(QMessageBox::Icon icon, const QString &caption, const QString &text) const
{
    // A cleared message handler shows nothing.
    if (m_showMessage)
        m_showMessage(icon, caption, text);
}

bool ShellPrompts::askQuestion(const QString &caption, const QString &text) const
{
    // With no question handler set, the answer is no.
    return m_askQuestion && m_askQuestion(caption, text);
}

void ShellPrompts::execDialog(QDialog &dialog) const
{
    if (m_execDialog)
        m_execDialog(dialog);
    else
        dialog.exec();
}

QString messageText(const std::string &cp1252)
{
    QString text = toQString(cp1252);
    // Only CR LF pairs are replaced; a lone CR stays as it is.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace kiv::app
