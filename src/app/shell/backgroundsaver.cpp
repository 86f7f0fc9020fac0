/*
 * Hands save batches to a SaveWorker and finishes the written ones on the interface thread. This
 * happens either through a queued call after each worker run or on demand in waitAndFinish.
 */
#include "backgroundsaver.h"

#include <QMetaObject>

namespace kiv::app {

BackgroundSaver::BackgroundSaver(QObject *parent)
    : QObject(parent), m_worker([this] {
          // On the worker's thread: only a queued call back to this object's thread.
          QMetaObject::invokeMethod(
              this,
              [this] {
                  const core::SaveAll::Result result = finishWritten();
                  // The handler hears only of runs that wrote something or failed; an empty
                  // collection stays silent.
                  if (m_finished && (result.written > 0 || !result.failures.empty()))
                      m_finished(result);
              },
              Qt::QueuedConnection);
      })
{
}

BackgroundSaver::~BackgroundSaver() { m_worker.waitUntilIdle(); }

void BackgroundSaver::submit(core::SaveAll::Batch batch) { m_worker.submit(std::move(batch)); }

core::SaveAll::Result BackgroundSaver::waitAndFinish()
{
    m_worker.waitUntilIdle();
    return finishWritten();
}

core::SaveAll::Result BackgroundSaver::finishWritten()
{
    core::SaveAll::Result combined;
    // Each finished batch is completed by SaveAll::finish; the counts are added up and the
    // failures are gathered in order.
    for (core::SaveAll::Batch &batch : m_worker.takeFinished()) {
        core::SaveAll::Result result = core::SaveAll::finish(batch);
        combined.written += result.written;
        for (core::SaveAll::Failure &failure : result.failures)
            combined.failures.push_back(std::move(failure));
    }
    return combined;
}

} // namespace kiv::app
