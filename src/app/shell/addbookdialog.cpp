/*
 * Asks for a book source, either a file path or an address, and on OK hands it to
 * core::addBookFromSource, which adds the book to the lexicon or reports why it could not. The
 * static run() builds the dialog, shows it modally and returns m_result. buttonOkClick fills
 * m_result only right before accept(), so cancel and every failed attempt leave it empty. File
 * choosing and message display go through two replaceable function members, so the flow can be
 * driven without modal windows.
 */
#include "addbookdialog.h"

#include "qtcodec.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/shell/libraryload.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace kiv::app {

namespace {

// Used as window title, heading and caption of every message box this dialog shows.
const QString kCaption = QStringLiteral("Buch hinzufügen");

// Returns the path of one existing file chosen in a modal file dialog, or an empty string when the
// user cancels or nothing is selected.
QString chooseBookFile(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("Quelle"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("KiV! Datenbank (*.kiv)"));
    dialog.setDefaultSuffix(QStringLiteral("kiv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

AddBookDialog::AddBookDialog(core::Lexicon &lexicon, std::string programFolder, QWidget *parent)
    : QDialog(parent), m_lexicon(lexicon), m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("FileOpenForm"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(380, 132);

    m_heading = new QLabel(kCaption, this);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_heading->setGeometry(12, 8, 356, 20);

    auto *sourceLabel = new QLabel(QStringLiteral("Quelle:"), this);
    sourceLabel->setGeometry(12, 44, 58, 24);
    sourceLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_edit1 = new QLineEdit(this);
    m_edit1->setGeometry(72, 44, 264, 24);
    m_edit1->setPlaceholderText(QStringLiteral("Buchdatei oder http://-Adresse"));
    m_edit1->setClearButtonEnabled(true);
    sourceLabel->setBuddy(m_edit1);
    m_browseButton = new QToolButton(this);
    m_browseButton->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browseButton->setToolTip(QStringLiteral("Buchdatei auswählen"));
    m_browseButton->setGeometry(340, 44, 28, 24);

    m_cancelButton = new QPushButton(QStringLiteral("Abbruch"), this);
    m_cancelButton->setGeometry(204, 94, 80, 25);
    m_cancelButton->setAutoDefault(false);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setGeometry(288, 94, 80, 25);
    m_okButton->setDefault(true);
    // OK starts disabled because the field starts empty; the textChanged handler below enables it
    // once the trimmed text is not empty.
    m_okButton->setEnabled(false);

    setTabOrder(m_edit1, m_browseButton);
    setTabOrder(m_browseButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_edit1->setFocus();

    // Nothing to add without a source.
    connect(m_edit1, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_okButton->setEnabled(!text.trimmed().isEmpty()); });
    connect(m_browseButton, &QToolButton::clicked, this, &AddBookDialog::speedButton1Click);
    connect(m_okButton, &QPushButton::clicked, this, &AddBookDialog::buttonOkClick);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // Clearing here means addResult() reports nothing after a cancel.
        m_result = {};
        reject();
    });

    // These are the default hooks; setFileChooser and setMessageBoxHandler replace them after
    // construction.
    m_chooseFile = chooseBookFile;
    m_showMessage = [this](QMessageBox::Icon icon, const QString &caption, const QString &text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
}

core::AddBookResult AddBookDialog::run(QWidget *parent, core::Lexicon &lexicon, const std::string &programFolder)
{
    AddBookDialog dialog(lexicon, programFolder, parent);
    // Anything but accept, such as cancel or closing the window, yields an empty result; accept
    // happens only at the end of buttonOkClick.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.addResult();
}

void AddBookDialog::speedButton1Click()
{
    // With no chooser set, or an empty path from a cancelled chooser, the field keeps its text.
    const QString path = m_chooseFile ? m_chooseFile(this) : QString();
    if (!path.isEmpty())
        m_edit1->setText(path);
}

void AddBookDialog::buttonOkClick()
{
    m_result = {};
    // Blanks and line breaks around a pasted path or address are not part of it.
    const QString source = m_edit1->text().trimmed();
    // OK is disabled for blank text, but this method is public and may be called directly, so
    // blank input is checked again.
    if (source.isEmpty())
        return;
    // An address is book text (Windows-1252, kept as the update address); a path is handed to
    // the file system in its own encoding.
    const bool address = core::isBookAddress(toCp1252(source));
    const std::string text = address ? toCp1252(source) : QFile::encodeName(source).toStdString();
    // A mistyped path would otherwise become an empty book without a name, or a failed copy
    // reported in the system's words.
    if (!address) {
        const QFileInfo file(source);
        // Only paths are checked here, because an address goes to the core unchecked. A folder
        // gets its own message quoting the full source. A missing file is named by its last part
        // only, so "C:/a/b.kiv" is reported as "b.kiv".
        if (!file.exists() || file.isDir()) {
            m_showMessage(QMessageBox::Warning, kCaption,
                          file.isDir() ? QStringLiteral("\"%1\" ist keine Datei, sondern ein Ordner.").arg(source)
                                       : QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(file.fileName()));
            m_edit1->setFocus();
            return;
        }
    }

    core::AddBookResult result = core::addBookFromSource(m_lexicon, m_programFolder, text);
    switch (result.kind) {
    // None ends the click quietly: no message is shown, and the dialog stays open with the source
    // as typed.
    case core::AddBookResult::Kind::None:
        return;
    case core::AddBookResult::Kind::Failed:
        // The dialog stays open, so the source can be corrected.
        m_showMessage(QMessageBox::Warning, kCaption, toQString(result.message));
        m_edit1->setFocus();
        return;
    // A book already in the library is reported, and then the dialog closes with that result so
    // the caller can show it.
    case core::AddBookResult::Kind::AlreadyInLibrary:
        m_showMessage(QMessageBox::Information, kCaption, toQString(result.message));
        break;
    case core::AddBookResult::Kind::Added:
        if (result.book && result.book->damaged) {
            // The added book is the lexicon's last, so its number is bookCount() - 1. A damaged
            // book is still added; the warning only informs.
            const core::BookProblem problem = core::damagedBookProblem(m_lexicon.bookCount() - 1, *result.book);
            m_showMessage(QMessageBox::Warning, toQString(problem.caption), toQString(problem.text));
        }
        break;
    }
    // Reached only for AlreadyInLibrary and Added; the result is stored before accept() so that
    // run() can read it after exec() returns.
    m_result = result;
    accept();
}

} // namespace kiv::app
