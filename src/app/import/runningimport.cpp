/*
 * Runs one import on the wizard's last page. For a database table it starts a table reader over
 * the given client and reads its rows; otherwise it opens the text file, whose character set
 * conversion already shows progress. Records then pass through an ImportJob in portions, and the
 * bar, the label and the window's events are updated at most once per event interval. A cancel
 * request set from outside is checked between portions, the user is asked whether to keep what was
 * read, and only then is the job committed to the target book.
 */
#include "runningimport.h"
#include "localeseparators.h"

#include "app/shell/qtcodec.h"

#include "core/database/tablereader.h"
#include "core/database/tablerecordsource.h"
#include "core/engine/entryid.h"
#include "core/import/textrecordsource.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

#include <memory>

namespace kiv::app {

RunningImport::RunningImport(QWidget *page, QObject *parent) : QObject(parent)
{
    m_progress = new QProgressBar(page);
    m_progress->setGeometry(10, 60, 445, 24);
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(true);
    m_progressLabel = new QLabel(page);
    m_progressLabel->setGeometry(10, 92, 445, 40);
    m_progressLabel->setWordWrap(true);
}

RunningImport::Result RunningImport::run(const Request &request)
{
    const bool isDatabase = request.database != nullptr;
    core::Book &target = *request.target;
    m_progress->setValue(0);
    m_progressLabel->clear();
    m_running = true;
    m_cancelRequested = false;

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    std::unique_ptr<core::TableReader> tableReader;
    std::unique_ptr<core::TableRecordSource> tableSource;
    if (isDatabase) {
        core::TableReader::Options options;
        // The reader gets one format per mapped field, in the order of the mapping's fields.
        for (const core::FieldSetting &f : request.mapping.fields)
            options.formats.push_back(f.format);
        options.separators = localeSeparators();
        tableReader = std::make_unique<core::TableReader>(*request.database, request.table, options);
        // A failed start returns before the cancel check is installed on the client, so there is
        // nothing to remove from it.
        if (const core::Status started = tableReader->start(); !started) {
            m_running = false;
            return {Outcome::Failed, toQString(started.message())};
        }
        tableSource = std::make_unique<core::TableRecordSource>(*tableReader);
        // While the reader process works on a batch the window still paints and hears
        // "Abbrechen", which ends the process at once.
        request.database->setCancelCheck([this] {
            QApplication::processEvents();
            return m_cancelRequested;
        });
    }
    // A source in another character set is converted first; that takes a while for a big file.
    core::TextRecordSource textSource(request.sourceFile, request.format, false);
    // For a database the text file is not opened and `opened` keeps a default Status. The
    // callback's percentage is done * 100 / total, e.g. 3 of 12 bytes gives 25; returning false
    // asks open() to stop.
    const core::Status opened = isDatabase ? core::Status() : textSource.open([&](std::uint64_t done, std::uint64_t total) {
        if (sinceEvents.elapsed() >= m_eventInterval) {
            m_progress->setValue(total > 0 ? static_cast<int>(done * 100 / total) : 0);
            m_progressLabel->setText(QStringLiteral("Die Datei wird in den Zeichensatz Windows-1252 umgewandelt..."));
            QApplication::processEvents();
            if (onProgress)
                onProgress();
            sinceEvents.restart();
        }
        return !m_cancelRequested;
    });
    // Checked before `opened` so that a cancelled conversion ends as Dropped rather than being
    // reported as a read failure.
    if (textSource.cancelled()) {
        m_running = false;
        return {Outcome::Dropped, {}}; // nothing was read, so there is nothing to keep
    }
    if (!opened) {
        m_running = false;
        return {Outcome::Failed, toQString(opened.message())};
    }
    m_progress->setValue(0);
    m_progressLabel->clear();

    core::RecordSource &source = tableSource ? static_cast<core::RecordSource &>(*tableSource) : textSource;
    // The job may add only as many entries as the target still has room for; records beyond that
    // are counted by recordsLeftOut() and shown in the label.
    core::ImportJob job(source, request.mapping, core::kMaxEntriesPerBook - target.entryCount(), target.structured);
    sinceEvents.restart();
    // Portions of records, with the window's events in between, so that it never freezes and
    // "Abbrechen" is heard. A table row costs more than a line, so its portions are smaller.
    while (job.step(isDatabase ? 32 : 512)) {
        // Portions run back to back until the interval has passed, so the label and events cost
        // little on fast reads.
        if (sinceEvents.elapsed() < m_eventInterval)
            continue;
        const std::uint64_t total = job.total();
        // Rounded to the nearest percent: position 1 of 3 gives (100 + 1) / 3 = 33, position 2 of
        // 3 gives (200 + 1) / 3 = 67.
        m_progress->setValue(total > 0 ? static_cast<int>((job.position() * 100 + total / 2) / total) : 0);
        QString progress = isDatabase && total > 0 ? QStringLiteral("Zeile %1 von %2, %3 Eintr\u00e4ge gelesen")
                                                         .arg(job.position())
                                                         .arg(total)
                                                         .arg(job.entryCount())
                                                   : QStringLiteral("%1 Eintr\u00e4ge gelesen").arg(job.entryCount());
        if (job.recordsLeftOut() > 0)
            progress += QStringLiteral("; das Buch ist voll, %1 weitere Datens\u00e4tze finden keinen Platz")
                            .arg(job.recordsLeftOut());
        m_progressLabel->setText(progress);
        QApplication::processEvents();
        if (onProgress)
            onProgress();
        sinceEvents.restart();
        // Checked after processEvents, since a click on "Abbrechen" is only delivered there.
        if (m_cancelRequested)
            break;
    }
    m_running = false;
    // Removed so that later calls on the client neither process events nor see this run's cancel
    // flag.
    if (request.database)
        request.database->setCancelCheck({});
    // A cancel heard inside the reader ends the run as a failed read; it is still the user's cancel.
    const bool cancelled = m_cancelRequested && (!job.finished() || !job.readStatus());
    // A cancel that came after the job had already finished reading cleanly does not count, so the
    // entries are committed without asking.
    if (tableReader && cancelled)
        tableReader->cancel();
    bool keep = true;
    if (cancelled) {
        keep = question(QStringLiteral("Import abgebrochen"),
                        QStringLiteral("Der Import wurde abgebrochen. Sollen die %1 bisher gelesenen Eintr\u00e4ge "
                                       "\u00fcbernommen werden?")
                            .arg(job.entryCount()));
    }
    if (!keep)
        return {Outcome::Dropped, {}};
    m_progress->setValue(100);
    // The only place the target book changes.
    job.commit(target, request.mode);
    // When the cancel broke the read, the job's report is left out; a note on replaced characters
    // is still added, on its own line only if a report precedes it.
    QString report = cancelled && !job.readStatus() ? QString() : toQString(job.report());
    if (textSource.replacedCharacters() > 0)
        report += QStringLiteral("%1%2 Zeichen ohne Windows-1252-Form wurden durch \"?\" ersetzt.")
                      .arg(report.isEmpty() ? QString() : QStringLiteral("\n"))
                      .arg(textSource.replacedCharacters());
    return {Outcome::Committed, report};
}

} // namespace kiv::app
