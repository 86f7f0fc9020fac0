/*
 * Runs one slice of term-table filling per idle call. The library's own pass goes first; once it
 * is done, books it left behind are continued from where each table ends. The returned Result
 * tells the status bar what to show and whether the idle timer may stop.
 */
#include "idleindexer.h"

#include "core/engine/lexicon.h"

#include <cstdio>

namespace kiv::core {

namespace {

constexpr int kSlice = 100;

} // namespace

IdleIndexer::Result IdleIndexer::idle(Lexicon &lexicon, bool linkTargetShown)
{
    if (!lexicon.indexingDone()) {
        lexicon.indexStep();
    } else if (Book *book = lexicon.book(firstBehind(lexicon))) {
        const int from = book->indexedCount();
        // The slice starts at the first entry the table does not cover yet.
        book->indexRange(from, from + kSlice - 1);
    }

    Result r;
    r.done = !hasWork(lexicon);
    r.indexingStatus = r.done ? std::string() : std::string(kHashingText);
    r.showClock = !linkTargetShown;
    return r;
}

bool IdleIndexer::hasWork(const Lexicon &lexicon) const
{
    return !lexicon.indexingDone() || firstBehind(lexicon) >= 0;
}

int IdleIndexer::firstBehind(const Lexicon &lexicon)
{
    // Only books the pass has left: the pass itself reaches the others.
    for (int slot = 0; slot < lexicon.indexBook && slot < lexicon.bookCount(); ++slot) {
        const Book *book = lexicon.book(slot);
        if (!book->removed && book->indexedCount() < book->entryCount())
            return slot;
    }
    return -1;
}

std::string clockText(const std::tm &time)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d     ", time.tm_mday, time.tm_mon + 1,
                  time.tm_year + 1900, time.tm_hour, time.tm_min);
    return buffer;
}

std::string currentClockText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX form that fills a struct the caller owns.
    localtime_r(&now, &local);
    return clockText(local);
}

} // namespace kiv::core
