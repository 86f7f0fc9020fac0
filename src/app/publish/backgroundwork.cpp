/*
 * Runs the work on a new thread while a local event loop turns on the caller's thread; a queued
 * quit ends the loop, then the thread is joined.
 */
#include "backgroundwork.h"

#include <QEventLoop>

#include <thread>

namespace kiv::app {

void runInBackground(const std::function<void()> &work)
{
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::AllEvents);
    worker.join();
}

} // namespace kiv::app
