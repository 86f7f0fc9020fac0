#include "saveworker.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kiv::core {

SaveWorker::SaveWorker(std::function<void()> written) : m_written(std::move(written)) {}

SaveWorker::~SaveWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SaveWorker::submit(SaveAll::Batch batch)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(batch));
        // The thread starts with the first run, so a program that never saves never has it.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
    }
    m_wake.notify_all();
}

std::vector<SaveAll::Batch> SaveWorker::takeFinished()
{
    std::lock_guard lock(m_mutex);
    std::vector<SaveAll::Batch> done = std::move(m_finished);
    m_finished.clear();
    return done;
}

void SaveWorker::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

bool SaveWorker::busy() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() || m_writing;
}

void SaveWorker::loop()
{
    // Writing waits for nobody: the interface thread goes first when both want the processor.
    // (On Linux the nice value belongs to the thread; a refusal changes nothing else.)
    errno = 0;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), getpriority(PRIO_PROCESS, 0) + 5) != 0)
        errno = 0;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty())
            return; // stopped, and everything handed in is written
        SaveAll::Batch batch = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();
        SaveAll::write(batch);
        lock.lock();
        m_finished.push_back(std::move(batch));
        // Still "writing" while the interface thread is told, so that whoever waits for an idle
        // worker (a window about to go) knows no call to it is under way any more.
        if (m_written) {
            lock.unlock();
            m_written();
            lock.lock();
        }
        m_writing = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

} // namespace kiv::core
