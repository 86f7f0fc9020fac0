/*
 * Builds a fixed-size dialog with one line edit for a link target and one for the text that shows
 * the link, and hands both back through linkTarget() and linkText() once the caller has run it.
 * The "..." button calls the replaceable m_chooseFile function and fills both edits from the path
 * it returns.
 */
#include "newlinkform.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace kiv::app {

NewLinkForm::NewLinkForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewLinkForm"));
    setWindowTitle(QStringLiteral("Verknüpfung einfügen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(309, 174);

    m_label3 = new QLabel(QStringLiteral("Verknüpfung einfügen"), this);
    QFont heading = m_label3->font();
    heading.setBold(true);
    heading.setPixelSize(14);
    m_label3->setFont(heading);
    m_label3->move(16, 8);
    m_label3->adjustSize();

    m_label1 = new QLabel(QStringLiteral("Verknüpfungsziel:"), this);
    m_label1->move(16, 32);
    m_label1->adjustSize();
    m_edit2 = new QLineEdit(this);
    m_edit2->setGeometry(32, 48, 233, 22);
    m_label1->setBuddy(m_edit2);
    m_speedButton1 = new QToolButton(this);
    m_speedButton1->setText(QStringLiteral("..."));
    m_speedButton1->setGeometry(266, 48, 23, 22);
    m_speedButton1->setFocusPolicy(Qt::NoFocus);

    m_label2 = new QLabel(QStringLiteral("Verknüpfungstext"), this);
    m_label2->move(16, 80);
    m_label2->adjustSize();
    m_edit1 = new QLineEdit(this);
    m_edit1->setGeometry(32, 96, 233, 22);
    m_label2->setBuddy(m_edit1);

    m_button2 = new QPushButton(QStringLiteral("Abbruch"), this);
    m_button2->setGeometry(64, 132, 75, 25);
    m_button2->setAutoDefault(false);
    m_button1 = new QPushButton(QStringLiteral("OK"), this);
    m_button1->setGeometry(166, 132, 75, 25);
    m_button1->setDefault(true); // Return accepts; Escape rejects through QDialog

    // The text first: a target is usually chosen with "..." and then only the text is typed.
    setTabOrder(m_edit1, m_edit2);
    setTabOrder(m_edit2, m_button2);
    setTabOrder(m_button2, m_button1);
    // Focus starts in the text edit, which heads the tab order set above.
    m_edit1->setFocus();

    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_speedButton1, &QToolButton::clicked, this, &NewLinkForm::speedButton1Click);

    // The default chooser is the standard open-file dialog. setFileChooser replaces it, and an
    // empty function makes speedButton1Click do nothing.
    m_chooseFile = [](QWidget *owner) { return QFileDialog::getOpenFileName(owner); };
}

QString NewLinkForm::linkTarget() const { return m_edit2->text(); }
QString NewLinkForm::linkText() const { return m_edit1->text(); }

void NewLinkForm::speedButton1Click()
{
    const QString path = m_chooseFile ? m_chooseFile(this) : QString();
    // A cancelled or empty choice leaves both edits as they were.
    if (path.isEmpty())
        return;
    m_edit2->setText(path);
    // Example: "/books/a/intro.txt" gives that full path as the target and "intro.txt" as the
    // text. Anything typed into either edit before is overwritten.
    m_edit1->setText(QFileInfo(path).fileName());
}

} // namespace kiv::app
