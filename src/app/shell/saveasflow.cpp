/*
 * Runs "Speichern unter" and "Hilfe-Quelltext exportieren" through a SaveAsUi whose three
 * callbacks ask for a file name, ask for a separator and show a message; defaultSaveAsUi fills
 * them with real dialogs. fileSaveAs checks that the book may be exported, asks for a name, adds
 * the chosen filter's extension and then, by the final path, writes either a book copy or a text
 * export under a wait cursor. fileExportHelp writes only for a saved, unmodified book and returns
 * the written path. Both failure and success end in a message box.
 */
#include "saveasflow.h"

#include "exportdialog.h"
#include "qtcodec.h"

#include "core/engine/book.h"
#include "core/engine/textformats.h"
#include "core/shell/helpsourcewriter.h"
#include "core/shell/saveas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace kiv::app {
namespace {

// These two go through QFile's local file-name encoding, not the Windows-1252 codec used for book
// text.
QString fromPath(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string toPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// One entry per core::saveAsFilters() rule in the same order, so a filter's position in this list
// is its index into those rules, which suffixFor and the returned filterIndex rely on.
QStringList dialogFilters()
{
    QStringList filters;
    for (const core::SaveAsFilter &filter : core::saveAsFilters()) {
        QString text = toQString(filter.description);
        // The dialog reads the pattern from the brackets; "KiV! Datenbank" has none of its own.
        if (!text.contains(QLatin1Char('(')))
            text += QStringLiteral(" (%1)").arg(toQString(filter.pattern));
        filters << text;
    }
    return filters;
}

// The separator is kept for the rest of the run, so a second export offers the same one.
QString &lastSeparator()
{
    // Starts as ";" and is replaced by the text the user last confirmed.
    static QString separator = QStringLiteral(";");
    return separator;
}

// Holds the wait cursor while the object lives and restores it on every way out of the scope,
// early returns included.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

const QString kSaveAsCaption = QStringLiteral("Speichern unter");
const QString kHelpCaption = QStringLiteral("Hilfe-Quelltext exportieren");

// Both commands start here: a book that forbids export gets an error box and false.
bool mayExport(QWidget *parent, const core::Book &book, const SaveAsUi &ui, const QString &caption)
{
    if (book.canExport())
        return true;
    ui.showMessage(parent, true, caption,
                   QObject::tr("Das Buch \"%1\" darf nicht exportiert werden.").arg(toQString(book.name)));
    return false;
}

} // namespace

SaveAsUi defaultSaveAsUi()
{
    SaveAsUi ui;
    ui.askFileName = [](QWidget *parent, const QString &title, const QString &folder,
                        const QStringList &filters) -> std::optional<SaveAsUi::Choice> {
        QFileDialog dialog(parent, title, folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(filters);
        // The dialog adds the chosen filter's extension itself, so that it also asks before
        // replacing "Kopie.txt" when the user typed "Kopie".
        const auto &rules = core::saveAsFilters();
        // Finds a filter's rule by its position; mid(1) drops the extension's first character (the
        // dot) because setDefaultSuffix takes it without one, and a filter not in the list gives
        // an empty suffix, so no extension is added.
        auto suffixFor = [&](const QString &filter) {
            const qsizetype index = filters.indexOf(filter);
            return index >= 0 && index < static_cast<qsizetype>(rules.size())
                       ? toQString(rules[static_cast<std::size_t>(index)].extension).mid(1)
                       : QString();
        };
        dialog.setDefaultSuffix(suffixFor(filters.value(0)));
        // Keeps the default suffix in step when the user switches the file type.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&](const QString &filter) { dialog.setDefaultSuffix(suffixFor(filter)); });
        // German texts also without a toolkit translation; the question before replacing a file
        // is asked here for the same reason.
        dialog.setLabelText(QFileDialog::LookIn, QObject::tr("Suchen in:"));
        dialog.setLabelText(QFileDialog::FileName, QObject::tr("Dateiname:"));
        dialog.setLabelText(QFileDialog::FileType, QObject::tr("Dateityp:"));
        dialog.setLabelText(QFileDialog::Accept, QObject::tr("Speichern"));
        dialog.setLabelText(QFileDialog::Reject, QObject::tr("Abbrechen"));
        // Qt's own overwrite question is turned off because the loop below asks it in German.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Cancel returns nothing; an existing file not confirmed with "Ersetzen" reopens the
        // dialog with its name preselected; otherwise the path and the selected filter's index are
        // returned.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            const QString chosen = dialog.selectedFiles().first();
            if (QFileInfo::exists(chosen)) {
                QMessageBox ask(QMessageBox::Question, title,
                                QObject::tr("Die Datei \"%1\" gibt es schon.\nSoll sie ersetzt werden?")
                                    .arg(QFileInfo(chosen).fileName()),
                                QMessageBox::NoButton, parent);
                QPushButton *replace = ask.addButton(QObject::tr("Ersetzen"), QMessageBox::AcceptRole);
                ask.setDefaultButton(ask.addButton(QObject::tr("Abbrechen"), QMessageBox::RejectRole));
                ask.exec();
                if (ask.clickedButton() != replace) {
                    dialog.selectFile(QFileInfo(chosen).fileName());
                    continue;
                }
            }
            // indexOf gives -1 when the selected filter is not in the list.
            return SaveAsUi::Choice{chosen, static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
        }
    };
    ui.askSeparator = [](QWidget *parent) -> std::optional<std::string> {
        ExportDialog dialog(parent);
        // Presets the dialog with the separator text confirmed last in this run.
        dialog.setSeparatorText(lastSeparator());
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // Stored only on acceptance, so cancelling keeps the previous text.
        lastSeparator() = dialog.separatorText();
        return dialog.separator();
    };
    ui.showMessage = [](QWidget *parent, bool error, const QString &caption, const QString &text) {
        if (error)
            QMessageBox::critical(parent, caption, text);
        else
            QMessageBox::information(parent, caption, text);
    };
    return ui;
}

void fileSaveAs(QWidget *parent, core::Book &book, const SaveAsUi &ui)
{
    if (!mayExport(parent, book, ui, kSaveAsCaption))
        return;
    // The dialog opens in the book file's folder, or in the home folder for a book that has no
    // file yet.
    const QString folder = book.fileName.empty() ? QDir::homePath() : QFileInfo(fromPath(book.fileName)).absolutePath();
    const auto choice = ui.askFileName(parent, QObject::tr("Buch speichern"), folder, dialogFilters());
    if (!choice || choice->fileName.isEmpty())
        return;
    // A name typed without extension gets the one of the filter at filterIndex here, before the
    // kind is chosen.
    const std::string path = core::withSaveAsExtension(toPath(choice->fileName), choice->filterIndex);

    // The kind follows from the final path, not from the filter, so a ".kiv" name typed under the
    // text filter still makes a book copy.
    const core::SaveAsKind kind = core::saveAsKind(path);
    core::Status status;
    if (kind == core::SaveAsKind::BookCopy) {
        BusyCursor busy;
        status = core::saveBookCopy(book, path);
    } else {
        // Only text exports need a separator, and it is asked after the name, so cancelling either
        // dialog writes nothing.
        const auto separator = ui.askSeparator(parent);
        if (!separator)
            return; // "Abbruch": nothing is written
        BusyCursor busy;
        status = core::saveBookAs(book, path, *separator);
    }
    if (!status) {
        ui.showMessage(parent, true, kSaveAsCaption, toQString(status.message()));
        return;
    }
    // The dialog may have added an extension, and the folder is easily forgotten: say where it went.
    const QString what = kind == core::SaveAsKind::BookCopy ? QObject::tr("als Buchdatei")
                         : kind == core::SaveAsKind::Csv    ? QObject::tr("als CSV-Datei")
                                                            : QObject::tr("als Textdatei");
    ui.showMessage(parent, false, kSaveAsCaption,
                   QObject::tr("Das Buch \"%1\" wurde %2 gespeichert:\n%3")
                       .arg(toQString(book.name), what, QDir::toNativeSeparators(fromPath(path))));
}

std::optional<std::string> fileExportHelp(QWidget *parent, core::Book &book, const SaveAsUi &ui)
{
    if (!mayExport(parent, book, ui, kHelpCaption))
        return std::nullopt;
    // The help source is made from the book file's state; a book that "Alles Speichern" could
    // not write would give a help file that matches no saved book.
    if (book.modified || book.fileName.empty()) {
        ui.showMessage(parent, false, kHelpCaption,
                       QObject::tr("Das Buch \"%1\" ist nicht gespeichert. Der Hilfe-Quelltext kann erst "
                                   "geschrieben werden, wenn das Buch gespeichert ist.")
                           .arg(toQString(book.name)));
        return std::nullopt;
    }
    core::Status status;
    {
        BusyCursor busy;
        // The wait cursor is scoped to the write alone, so it is gone before any message box
        // appears.
        status = core::writeHelpSource(book);
    }
    if (!status) {
        ui.showMessage(parent, true, kHelpCaption, toQString(status.message()));
        return std::nullopt;
    }
    // The path is derived again from the book's file name to report it and to return it to the
    // caller.
    const std::string path = core::helpSourcePath(book.fileName);
    ui.showMessage(parent, false, kHelpCaption,
                   QObject::tr("Der Hilfe-Quelltext wurde geschrieben:\n%1").arg(fromPath(path)));
    return path;
}

} // namespace kiv::app
