/*
 * Loads a library's books from a given slot to the end, either on the calling thread or on a few
 * reader threads, and always reports them to the caller's callbacks in slot order on the calling
 * thread. Readers claim slot indices from LoadQueue's atomic counter, load the book, and store its
 * status or exception in that slot's LoadResult under the mutex. The caller takes slots one by
 * one, waiting on the condition variable until each is ready. Readers stops and joins every thread
 * when it is destroyed, so an error leaves no thread running.
 */
#include "parallelbookloader.h"

#include "bookreader.h"

#include "book.h"
#include "lexicon.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kiv::core {
namespace {

// More threads than this only wait on the disk and hold more books' buffers at once.
constexpr int kMaxLoadThreads = 4;

// One per slot; ready tells a finished slot from a pending one, since a default Status already
// reads as ok.
struct LoadResult {
    Status status;
    std::exception_ptr error;
    bool ready = false;
};

// What the readers share: the next book to hand out and the results in slot order.
class LoadQueue {
public:
    explicit LoadQueue(std::vector<Book *> books) : m_books(std::move(books)), m_results(m_books.size()) {}

    void work()
    {
        for (;;) {
            // fetch_add hands each index to exactly one reader, so no book is loaded twice;
            // indices past the end just end that reader.
            const std::size_t i = m_next.fetch_add(1);
            if (i >= m_books.size() || m_stop.load())
                return;
            LoadResult result;
            try {
                result.status = m_books[i]->load();
            } catch (...) {
                result.error = std::current_exception();
            }
            // The result is marked ready before it is stored under the lock, so take never sees a
            // half-written slot.
            result.ready = true;
            {
                std::lock_guard lock(m_mutex);
                m_results[i] = std::move(result);
            }
            m_done.notify_all();
        }
    }

    LoadResult take(std::size_t i)
    {
        std::unique_lock lock(m_mutex);
        // The predicate also covers wakeups for other slots: slot 2 finishing before slot 1 wakes
        // the caller, who keeps waiting for 1.
        m_done.wait(lock, [&] { return m_results[i].ready; });
        return std::move(m_results[i]);
    }

    void stop() { m_stop.store(true); }

private:
    std::vector<Book *> m_books;
    std::vector<LoadResult> m_results;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_done;
};

// Stops the readers and waits for them however the caller leaves, also by a throw.
class Readers {
public:
    Readers(LoadQueue &queue, int count) : m_queue(queue)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([&queue] {
                const ReadBufferKeeper keep;
                queue.work();
            });
    }
    ~Readers()
    {
        // Stopping first means readers finish only their current book and claim no more, e.g.
        // after an error rethrown at slot 3.
        m_queue.stop();
        for (std::thread &t : m_threads)
            t.join();
    }
    Readers(const Readers &) = delete;
    Readers &operator=(const Readers &) = delete;

private:
    LoadQueue &m_queue;
    std::vector<std::thread> m_threads;
};

} // namespace

int bookLoadThreads(int books)
{
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    // hardware_concurrency may give 0, which the clamp lifts to 1; 8 processors and 10 books give
    // min(8,4)=4, while 2 books give 2.
    return std::clamp(std::min(processors, kMaxLoadThreads), 1, std::max(books, 1));
}

void loadBooksInSlotOrder(Lexicon &lexicon, int first, const ParallelLoadCallbacks &callbacks, int threads)
{
    // A first slot at or past the end gives 0, and nothing is loaded.
    const int total = std::max(lexicon.bookCount() - first, 0);
    // An explicit count is capped by the books, e.g. 8 threads for 3 books become 3.
    threads = threads <= 0 ? bookLoadThreads(total) : std::min(threads, std::max(total, 1));
    if (threads <= 1) {
        const ReadBufferKeeper keep;
        for (int slot = first; slot < first + total; ++slot) {
            if (callbacks.before)
                callbacks.before(slot);
            const Status status = lexicon.book(slot)->load();
            if (callbacks.loaded)
                callbacks.loaded(slot, status);
        }
        return;
    }
    // The readers see only their books, never the library, which the callbacks may look at.
    std::vector<Book *> books;
    for (int slot = first; slot < first + total; ++slot)
        books.push_back(lexicon.book(slot));
    LoadQueue queue(std::move(books));
    // Declared after the queue, so it is destroyed first and joins the threads before the queue
    // they use goes away.
    Readers readers(queue, threads);
    for (int i = 0; i < total; ++i) {
        if (callbacks.before)
            callbacks.before(first + i);
        LoadResult result = queue.take(static_cast<std::size_t>(i));
        // Leaving here runs the Readers destructor, which stops and joins the threads before the
        // exception reaches the caller.
        if (result.error)
            std::rethrow_exception(result.error);
        if (callbacks.loaded)
            callbacks.loaded(first + i, result.status);
    }
}

} // namespace kiv::core
