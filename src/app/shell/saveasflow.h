#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kiv::core {
class Book;
}

namespace kiv::app {

// The dialogs of the two commands, replaceable so tests run without modal windows.
struct SaveAsUi {
    // The save dialog: title, start folder, filters; the chosen name and the index of the
    // chosen filter, or nothing when cancelled.
    struct Choice {
        QString fileName;
        int filterIndex = 0;
    };
    std::function<std::optional<Choice>(QWidget *parent, const QString &title, const QString &folder,
                                        const QStringList &filters)>
        askFileName;
    // The export options dialog; the separator, or nothing for "Abbruch".
    std::function<std::optional<std::string>(QWidget *parent)> askSeparator;
    // One message box; `error` picks the critical icon over the information one.
    std::function<void(QWidget *parent, bool error, const QString &caption, const QString &text)> showMessage;
};

// The real dialogs: QFileDialog, ExportDialog, QMessageBox.
SaveAsUi defaultSaveAsUi();

// "Speichern unter...": asks for a file name; a ".kiv" name gets a copy of the book in its own
// format, any other name the plain-text export with the separator from the "Exportieren" dialog.
// A name typed without extension gets the one of the chosen filter. Failures are shown as German
// message boxes. The main window calls it for the book the book view shows, when it CanExport:
//
//     fileSaveAs(this, *lexiconFrame->currentBook());
void fileSaveAs(QWidget *parent, core::Book &book, const SaveAsUi &ui = defaultSaveAsUi());

// "Hilfe-Quelltext exportieren...": writes "help" + book file name + ".rtf" beside the book file.
// The main window runs "Alles Speichern" first; a book that is still not saved is not exported
// (the user is told why). Returns the written path, or nothing.
//
//     fileSaveAll();
//     fileExportHelp(this, *lexiconFrame->currentBook());
std::optional<std::string> fileExportHelp(QWidget *parent, core::Book &book, const SaveAsUi &ui = defaultSaveAsUi());

} // namespace kiv::app
