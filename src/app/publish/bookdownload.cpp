/*
 * Fetches one newly added book by passing a one-row list to core::runUpdate in Load mode, with a
 * window-modal progress dialog whose "Abbruch" sets the atomic flag handed to the update. Byte
 * counts from the work are posted back to the dialog's thread. After the run, the row's size and
 * available text decide success. A failure that was not a cancel is reported through showMessage,
 * or through a plain message box when none is given.
 */
#include "bookdownload.h"

#include "backgroundwork.h"

#include "app/shell/qtcodec.h"

#include "core/engine/book.h"
#include "core/publish/curltransport.h"

#include <QProgressDialog>

#include <atomic>
#include <limits>

namespace kiv::app {

bool downloadAddedBook(QWidget *parent, core::Book &book, const core::TransferOptions &transferOptions,
                       const DownloadMessageFn &showMessage)
{
    const QString caption = QStringLiteral("Buch hinzuf\u00fcgen");
    QProgressDialog progress(QStringLiteral("Lade \"%1\" ...").arg(toQString(book.name)), QStringLiteral("Abbruch"), 0,
                             0, parent);
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // With auto close and auto reset off, the dialog does not hide or reset when the value reaches
    // the maximum, so it stays up until close() below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    std::atomic<bool> cancel{false};
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&cancel] { cancel = true; });
    progress.show();

    std::vector<core::UpdateRow> rows(1);
    rows[0].book = &book;
    core::UpdateHooks hooks;
    hooks.offThread = [](const std::function<void()> &work) { runInBackground(work); };
    hooks.bytes = [&progress](std::int64_t received, std::int64_t expected) {
        postTo(&progress, [&progress, received, expected] {
            // Only a known size that fits an int drives the bar; otherwise the 0..0 range from the
            // constructor keeps it as a busy indicator.
            if (expected > 0 && expected <= std::numeric_limits<int>::max()) {
                progress.setMaximum(static_cast<int>(expected));
                progress.setValue(static_cast<int>(received));
            }
        });
    };
    core::CurlTransport transport(transferOptions);
    // runUpdate writes its results into rows[0], which is read below.
    core::runUpdate(rows, core::UpdateMode::Load, transport, {}, hooks, &cancel);
    progress.close();

    // Success needs both: the size field equal to kDownloadedText and an available text not
    // starting with '['.
    const bool loaded = rows[0].size == core::kDownloadedText && rows[0].available.front() != '[';
    // A cancelled download shows no message, even though the book was not loaded.
    if (!loaded && !cancel) {
        QString text = QStringLiteral("Das Buch konnte nicht geladen werden: %1").arg(toQString(rows[0].available));
        if (!rows[0].detail.empty())
            text += QStringLiteral("\n") + toQString(rows[0].detail);
        text += QStringLiteral("\nEs bleibt in der Bibliothek und wird mit \"Aktualisieren\" sp\u00e4ter geladen.");
        if (showMessage)
            showMessage(QMessageBox::Warning, caption, text);
        else
            QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent).exec();
    }
    return loaded;
}

} // namespace kiv::app
