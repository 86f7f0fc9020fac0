#include "idleindexer.h"

#include "core/engine/lexicon.h"

#include <cstdio>

namespace kiv::core {

namespace {

constexpr int kSlice = 100;

} // namespace

IdleIndexer::Result IdleIndexer::idle(Lexicon &lexicon, bool linkTargetShown)
{
    if (!lexicon.indexingDone())
        passStep(lexicon);
    else if (hasWork(lexicon))
        repairStep(lexicon);

    Result r;
    r.done = !hasWork(lexicon);
    r.indexingStatus = r.done ? std::string() : std::string(kHashingText);
    r.showClock = !linkTargetShown;
    return r;
}

bool IdleIndexer::hasWork(const Lexicon &lexicon) const
{
    return !lexicon.indexingDone() || m_repairBook >= 0 || firstStale(lexicon) >= 0;
}

void IdleIndexer::passStep(Lexicon &lexicon)
{
    const int slot = lexicon.indexBook;
    Book *book = lexicon.book(slot);
    if (!book)
        return;
    if (slot != m_passBook) {
        m_passBook = slot;
        m_passDirty = false;
    } else if (lexicon.indexPos > 0 && book->termsStamp() != m_passStamp) {
        // Changed between two slices: the part indexed before is gone from the table.
        m_passDirty = true;
    }
    lexicon.indexStep();
    if (lexicon.indexBook != slot) {
        setComplete(slot, m_passDirty ? 0 : book->termsStamp());
        m_passBook = -1;
    } else {
        m_passStamp = book->termsStamp();
    }
}

void IdleIndexer::repairStep(Lexicon &lexicon)
{
    Book *book = lexicon.book(m_repairBook);
    if (book && book->removed)
        book = nullptr;
    if (!book) {
        m_repairBook = firstStale(lexicon);
        m_repairPos = 0;
        book = lexicon.book(m_repairBook);
        if (!book)
            return;
    } else if (m_repairPos > 0 && book->termsStamp() != m_repairStamp) {
        m_repairPos = 0; // changed under us: start the book again
    }
    // A slice from 0 empties the table first.
    book->indexRange(m_repairPos, m_repairPos + kSlice - 1);
    m_repairPos += kSlice;
    m_repairStamp = book->termsStamp();
    if (m_repairPos >= book->entryCount()) {
        setComplete(m_repairBook, m_repairStamp);
        m_repairBook = -1;
        m_repairPos = 0;
    }
}

bool IdleIndexer::isStale(const Lexicon &lexicon, int slot) const
{
    const Book *book = lexicon.book(slot);
    if (!book || book->removed || slot >= lexicon.indexBook)
        return false;
    return static_cast<std::size_t>(slot) >= m_complete.size() ||
           m_complete[static_cast<std::size_t>(slot)] != book->termsStamp();
}

int IdleIndexer::firstStale(const Lexicon &lexicon) const
{
    for (int slot = 0; slot < lexicon.bookCount(); ++slot)
        if (isStale(lexicon, slot))
            return slot;
    return -1;
}

void IdleIndexer::setComplete(int slot, std::uint64_t stamp)
{
    if (static_cast<std::size_t>(slot) >= m_complete.size())
        m_complete.resize(static_cast<std::size_t>(slot) + 1, 0);
    m_complete[static_cast<std::size_t>(slot)] = stamp;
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
    localtime_r(&now, &local);
    return clockText(local);
}

} // namespace kiv::core
