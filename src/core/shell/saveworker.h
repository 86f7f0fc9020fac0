#pragma once

#include "saveall.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kiv::core {

// Writes prepared save runs on a thread of its own, one after another in the order given, so
// that a later run of a book always lands after an earlier one. The interface thread hands a run
// in with submit() and takes the written runs back with takeFinished(), to finish them there.
class SaveWorker {
public:
    // `written` is called on the worker's thread after each run; it should only wake the
    // interface thread (a queued call), which then calls takeFinished().
    explicit SaveWorker(std::function<void()> written = {});
    ~SaveWorker(); // writes what was handed in, then ends the thread
    SaveWorker(const SaveWorker &) = delete;
    SaveWorker &operator=(const SaveWorker &) = delete;

    void submit(SaveAll::Batch batch);
    // Runs written since the last call, in the order they were handed in.
    std::vector<SaveAll::Batch> takeFinished();
    // Blocks until every run handed in is written (closing the window waits here).
    void waitUntilIdle();
    // A run is handed in and not yet written.
    bool busy() const;

private:
    void loop();

    std::function<void()> m_written;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<SaveAll::Batch> m_queue;
    std::vector<SaveAll::Batch> m_finished;
    bool m_writing = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace kiv::core
