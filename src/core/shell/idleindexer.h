#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace kiv::core {

class Book;
class Lexicon;

// The main window's idle work: fills the books' term tables one slice of at most 100 entries per
// call, and says what the status bar shows.
//
// The first pass follows the library's own cursor (Lexicon::indexStep), which only moves forward.
// Edits keep a table current in place, so a book the pass has left needs work again only when
// its table no longer covers all its entries (Book::indexedCount): entries appended while it was
// loading or filled by an import, or a table emptied by reloading the book. Such a book is
// continued where its table ends, one slice per call as well.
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
    // The first book the pass has left whose table lags behind its entries, or -1.
    static int firstBehind(const Lexicon &lexicon);
};

inline constexpr const char *kHashingText = "hashing...";

// Status bar panel 3: "dd.mm.yyyy hh:nn" and five blanks.
std::string clockText(const std::tm &time);
// The same for the current local time.
std::string currentClockText();

} // namespace kiv::core
