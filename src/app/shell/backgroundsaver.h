#pragma once

#include "core/shell/saveall.h"
#include "core/shell/saveworker.h"

#include <QObject>

#include <functional>

namespace kiv::app {

// Writes the book files of "Speichern" and autosave on a worker thread, so that compressing a
// large book never holds the window. Runs are prepared (snapshots taken) on the interface
// thread by the caller; their outcome comes back here, on the interface thread, through the
// handler. Closing the window waits with waitAndFinish().
class BackgroundSaver : public QObject {
    Q_OBJECT

public:
    using FinishedFn = std::function<void(const core::SaveAll::Result &result)>;

    explicit BackgroundSaver(QObject *parent = nullptr);
    ~BackgroundSaver() override; // waits for the worker: no book file is left half done

    // Called on the interface thread with the combined outcome of the runs written since.
    void setFinishedHandler(FinishedFn handler) { m_finished = std::move(handler); }

    void submit(core::SaveAll::Batch batch);
    // Waits until every run handed in is written and returns their combined outcome (the
    // handler is not called for these).
    core::SaveAll::Result waitAndFinish();
    bool busy() const { return m_worker.busy(); }

private:
    core::SaveAll::Result finishWritten();

    FinishedFn m_finished;
    core::SaveWorker m_worker;
};

} // namespace kiv::app
