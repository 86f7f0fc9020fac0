#pragma once

#include "core/database/databaseclient.h"
#include "core/engine/book.h"
#include "core/import/importjob.h"
#include "core/import/importmapping.h"
#include "core/import/textformat.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QWidget;

namespace kiv::app {

// The wizard's last page: the import running, in portions with the window's events in between,
// so that the window never freezes and a cancel is heard. The target book changes only when the
// run has come to its end or the user keeps what a cancelled run read.
class RunningImport : public QObject {
public:
    struct Request {
        std::string sourceFile;
        core::TextFormat format;
        // Set for a table of this database; the text file is not read then.
        core::DatabaseClient *database = nullptr;
        std::string table;
        core::ImportMapping mapping;
        core::Book *target = nullptr;
        core::ImportMode mode = core::ImportMode::NewBook;
    };
    enum class Outcome {
        Failed,   // the source could not be read; `message` says why
        Dropped,  // cancelled, and nothing is kept
        Committed // the entries are in the target; `message` is the report (may be empty)
    };
    struct Result {
        Outcome outcome;
        QString message;
    };

    RunningImport(QWidget *page, QObject *parent = nullptr);

    // Asks whether the entries of a cancelled run are kept.
    std::function<bool(const QString &caption, const QString &text)> question;
    // Called between portions, after the window has handled its events.
    std::function<void()> onProgress;

    Result run(const Request &request);
    bool running() const { return m_running; }
    // The run stops at the end of its current portion (or the reader's current batch).
    void requestCancel() { m_cancelRequested = true; }
    // How often the run lets the window handle its events.
    void setEventInterval(int milliseconds) { m_eventInterval = milliseconds; }

    QProgressBar *progressBar() const { return m_progress; }
    QLabel *progressLabel() const { return m_progressLabel; }

private:
    QProgressBar *m_progress;
    QLabel *m_progressLabel;
    bool m_running = false;
    bool m_cancelRequested = false;
    int m_eventInterval = 40;
};

} // namespace kiv::app
