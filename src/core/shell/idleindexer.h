#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace kiv::core {

class Book;
class Lexicon;

// The main window's idle work: fills the books' term tables one slice of at most 100 entries per
// call, and says what the status bar shows.
//
// The first pass follows the library's own cursor (Lexicon::indexStep), which only moves forward.
// Editing a book empties its term table, so the indexer also remembers, per book, the table's
// change stamp at the moment the table was complete. Once the pass is over, a book whose stamp
// has moved since (or that changed while the pass was inside it) is indexed again, one slice per
// call as well, so automatic links to its entries come back soon after an edit.
class IdleIndexer {
public:
    struct Result {
        // No work is left: the loop may sleep until the next event (a zero-delay timer stops).
        bool done = true;
        // Status bar panel 0: "hashing..." while work remains, else empty.
        std::string indexingStatus;
        // Status bar panel 3 is free for the clock (no link target shown there).
        bool showClock = false;
    };

    // One call of the idle handler. `linkTargetShown`: the book view shows the target of the link
    // under the mouse in panel 3, which the clock must not overwrite.
    Result idle(Lexicon &lexicon, bool linkTargetShown);

    // Whether a call of idle() would find work: for restarting the idle timer after an event.
    bool hasWork(const Lexicon &lexicon) const;

private:
    void passStep(Lexicon &lexicon);
    void repairStep(Lexicon &lexicon);
    bool isStale(const Lexicon &lexicon, int slot) const;
    int firstStale(const Lexicon &lexicon) const;
    void setComplete(int slot, std::uint64_t stamp);

    // Per slot: the term stamp with which the book's table was last complete; 0 = not complete.
    std::vector<std::uint64_t> m_complete;
    // The book the library's cursor is inside, and its stamp after our last slice there.
    int m_passBook = -1;
    std::uint64_t m_passStamp = 0;
    bool m_passDirty = false;
    // The book being indexed again, the next position and its stamp after our last slice.
    int m_repairBook = -1;
    int m_repairPos = 0;
    std::uint64_t m_repairStamp = 0;
};

inline constexpr const char *kHashingText = "hashing...";

// Status bar panel 3: "dd.mm.yyyy hh:nn" and five blanks.
std::string clockText(const std::tm &time);
// The same for the current local time.
std::string currentClockText();

} // namespace kiv::core
