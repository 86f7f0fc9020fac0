#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace kiv::core {
class Lexicon;
}

namespace kiv::app {

// The weekly automatic "Auf Updates prüfen": when it is switched on and due, asks every update
// source on a worker thread and reports the names of books that have newer versions. Nothing
// of the books is changed. Lives as a child of `parent`; going away ends a check under way.
class WeeklyUpdateCheck : public QObject {
    Q_OBJECT

public:
    using ReportFn = std::function<void(const QString &text)>;

    // Starts the check when it is due; returns null otherwise.
    static WeeklyUpdateCheck *startIfDue(QObject *parent, const core::Lexicon &lexicon, ReportFn report);
    ~WeeklyUpdateCheck() override;

signals:
    void finished(const QStringList &newer);

private:
    WeeklyUpdateCheck(QObject *parent, ReportFn report);

    ReportFn m_report;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

} // namespace kiv::app
