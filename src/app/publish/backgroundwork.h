#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace kiv::app {

// Runs blocking work (a transfer, writing a large file) on a worker thread and keeps the event
// loop turning until it is done, so the window repaints and its "Abbruch" button works.
void runInBackground(const std::function<void()> &work);

// Calls fn on the thread of `receiver` later, unless the receiver is gone by then. For
// progress reports from the work.
template <typename Fn> void postTo(QObject *receiver, Fn fn)
{
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [guard, fn = std::move(fn)]() mutable {
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}

} // namespace kiv::app
