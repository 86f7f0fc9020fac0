/*
 * Runs the print and PDF commands. chosenDocument asks through the given PrintUi whether to output
 * the displayed entry or the whole book, then builds the document and its title with
 * PrintDocument. printFlow hands that document to a print preview. pdfFlow asks for a file name
 * based on the title, writes the file with writePdf and reports a failure through ui.showError.
 * defaultPrintUi supplies message box and file dialog versions of the three questions, and callers
 * may pass other functions.
 */
#include "printflow.h"

#include "printdocument.h"

#include "core/engine/book.h"
#include "core/engine/codec.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>

#include <memory>

namespace kiv::app {
namespace {

const QString kPrintCaption = QStringLiteral("Drucken");
const QString kPdfCaption = QStringLiteral("Als PDF speichern");

QString qtext(const std::string &cp1252)
{
    const std::u16string utf16 = core::cp1252ToUtf16(cp1252);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

// The document the user asked for, or nullptr when the question was cancelled.
std::unique_ptr<QTextDocument> chosenDocument(QWidget *parent, const core::Lexicon &lexicon, core::Book &book,
                                              core::EntryID shown, const PrintUi &ui, const QString &caption,
                                              QString *title)
{
    // Without a live entry on display (id 0, unknown, or deleted), the whole book is output
    // without asking.
    const bool entryShown = shown != 0 && book.entryById(shown) && !book.entryById(shown)->deleted;
    PrintUi::Scope scope = PrintUi::Scope::Book;
    if (entryShown) {
        const std::optional<PrintUi::Scope> chosen = ui.askScope(parent, caption);
        if (!chosen)
            return nullptr;
        scope = *chosen;
    }
    if (scope == PrintUi::Scope::Entry) {
        *title = qtext(book.entryById(shown)->title);
        return PrintDocument::forEntry(lexicon, book, shown);
    }
    *title = qtext(book.name);
    return PrintDocument::forBook(lexicon, book);
}

QString safeFileStem(QString name)
{
    // These are the characters Windows forbids in file names. Control characters below 32 are
    // replaced as well, so "A/B: C" becomes "A_B_ C".
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name) {
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    name = name.trimmed();
    // A title left empty after trimming gives the stem "Kiv".
    return name.isEmpty() ? QStringLiteral("Kiv") : name;
}

} // namespace

PrintUi defaultPrintUi()
{
    PrintUi ui;
    ui.askScope = [](QWidget *parent, const QString &caption) -> std::optional<PrintUi::Scope> {
        QMessageBox box(QMessageBox::Question, caption, QStringLiteral("Was soll ausgegeben werden?"),
                        QMessageBox::NoButton, parent);
        // Both choices use AcceptRole and are told apart by clickedButton. Escape or closing the
        // box selects Abbrechen, which gives nothing.
        QPushButton *entry = box.addButton(QStringLiteral("Angezeigter Eintrag"), QMessageBox::AcceptRole);
        QPushButton *book = box.addButton(QStringLiteral("Ganzes Buch"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        box.setDefaultButton(entry);
        box.exec();
        if (box.clickedButton() == entry)
            return PrintUi::Scope::Entry;
        if (box.clickedButton() == book)
            return PrintUi::Scope::Book;
        return std::nullopt;
    };
    ui.askPdfFile = [](QWidget *parent, const QString &suggestion) -> std::optional<QString> {
        QString file = QFileDialog::getSaveFileName(parent, kPdfCaption, suggestion,
                                                    QStringLiteral("PDF-Dokument (*.pdf)"));
        // The dialog returns an empty string when it is cancelled.
        if (file.isEmpty())
            return std::nullopt;
        // The extension is added only when missing: "Buch" becomes "Buch.pdf", while "X.PDF" is
        // kept as it is.
        if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            file += QLatin1String(".pdf");
        return file;
    };
    ui.showError = [](QWidget *parent, const QString &caption, const QString &text) {
        QMessageBox::warning(parent, caption, text);
    };
    return ui;
}

void printFlow(QWidget *parent, const core::Lexicon &lexicon, core::Book &book, core::EntryID shown, const PrintUi &ui)
{
    QString title;
    std::unique_ptr<QTextDocument> document = chosenDocument(parent, lexicon, book, shown, ui, kPrintCaption, &title);
    if (!document)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(kPrintCaption + QStringLiteral(" - ") + title);
    // The preview asks for pages whenever it repaints. The document is declared before the
    // preview, so it outlives it.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter *target) { document->print(target); });
    preview.exec();
}

void pdfFlow(QWidget *parent, const core::Lexicon &lexicon, core::Book &book, core::EntryID shown, const PrintUi &ui)
{
    QString title;
    std::unique_ptr<QTextDocument> document = chosenDocument(parent, lexicon, book, shown, ui, kPdfCaption, &title);
    if (!document)
        return;
    // The suggestion is the home folder plus the sanitised title, for example ~/Buch.pdf.
    const std::optional<QString> file = ui.askPdfFile(parent, QDir::home().filePath(safeFileStem(title) + ".pdf"));
    if (!file)
        return;
    QString error;
    // Any failure, whether the file cannot be opened or ends up empty, is shown with the PDF
    // caption.
    if (!PrintDocument::writePdf(*document, *file, title, &error))
        ui.showError(parent, kPdfCaption, error);
}

} // namespace kiv::app
