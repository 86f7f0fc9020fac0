/*
 * Runs "Als HTML-Website exportieren". It asks for a folder through the replaceable HtmlSiteUi. It
 * then writes the site with core::writeHtmlSite under a window-modal progress dialog, whose cancel
 * button stops the writer through the progress callback. Finally it reports the result through
 * showMessage. The default UI uses QFileDialog for the folder and QMessageBox for the report; on
 * success the box also offers to open the start page in the browser.
 */
#include "htmlsiteflow.h"

#include "qtcodec.h"

#include "core/engine/lexicon.h"
#include "core/export/htmlsite.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

namespace kiv::app {

namespace {

const QString kCaption = QStringLiteral("Als HTML-Website exportieren");

} // namespace

HtmlSiteUi defaultHtmlSiteUi()
{
    HtmlSiteUi ui;
    ui.askFolder = [](QWidget *parent, const QString &title) -> std::optional<QString> {
        const QString folder = QFileDialog::getExistingDirectory(parent, title, QDir::homePath());
        // QFileDialog returns an empty string when the user cancels, and that becomes "no folder".
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
    ui.showMessage = [](QWidget *parent, bool error, const QString &text, const QString &startPage) {
        QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, kCaption, text, QMessageBox::Ok,
                        parent);
        QPushButton *open = nullptr;
        // The browser button appears only when a start page is passed; the error path passes an
        // empty one.
        if (!startPage.isEmpty())
            open = box.addButton(QStringLiteral("Im Browser öffnen"), QMessageBox::ActionRole);
        box.exec();
        if (open && box.clickedButton() == open)
            QDesktopServices::openUrl(QUrl::fromLocalFile(startPage));
    };
    return ui;
}

void exportHtmlSite(QWidget *parent, core::Lexicon &lexicon, const HtmlSiteUi &ui)
{
    const std::optional<QString> folder = ui.askFolder(parent, kCaption);
    if (!folder)
        return;

    QProgressDialog progress(QObject::tr("Die Website wird geschrieben..."), QObject::tr("Abbrechen"), 0, 100, parent);
    progress.setWindowTitle(kCaption);
    progress.setWindowModality(Qt::WindowModal);
    // An export finished within 300 ms never shows the dialog at all.
    progress.setMinimumDuration(300);
    core::HtmlSiteOptions options;
    // The maximum is set on every call because only the writer knows the total. processEvents lets
    // the dialog paint and receive a click on "Abbrechen". Returning false asks the writer to
    // stop.
    options.progress = [&](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    // QFile::encodeName gives the path in the local file-system encoding, as a byte string for the
    // core writer.
    const core::HtmlSiteResult result = core::writeHtmlSite(lexicon, QFile::encodeName(*folder).toStdString(), options);
    // Closes the progress dialog before any message box opens over the window.
    progress.reset();

    // Cancelling ends the flow quietly, with no message.
    if (result.cancelled)
        return;
    if (!result.status) {
        ui.showMessage(parent, true, toQString(result.status.message()), {});
        return;
    }
    QString text = QObject::tr("Die Website wurde in \"%1\" gespeichert.\nStartseite: %2")
                       .arg(QDir::toNativeSeparators(*folder), QFile::decodeName(result.startPage.c_str()));
    // exportRefusedMessage takes a Book, so a temporary Book holding only the refused name words
    // one line for each book left out.
    for (const std::string &name : result.refusedBooks) {
        core::Book refused;
        refused.name = name;
        text += QStringLiteral("\n") + toQString(core::exportRefusedMessage(refused));
    }
    ui.showMessage(parent, false, text, QFile::decodeName(result.startPage.c_str()));
}

} // namespace kiv::app
