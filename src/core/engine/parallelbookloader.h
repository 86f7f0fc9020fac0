#pragma once

#include "status.h"

#include <functional>

namespace kiv::core {

class Lexicon;

struct ParallelLoadCallbacks {
    // Before the caller waits for the book of this slot; slots come in order.
    std::function<void(int slot)> before;
    // The book of this slot is read, with the status its load returned; slots come in order,
    // each after every slot before it.
    std::function<void(int slot, const Status &status)> loaded;
};

// How many threads read books at once: one per processor, a few at most, never more than books.
int bookLoadThreads(int books);

// Loads the books of the library from slot `first` to the end on a few threads. The books are
// handed out in slot order and every callback runs on the calling thread in slot order, so what
// the caller sees is exactly what loading them one by one gives; only the time differs. Each
// book is read by one thread alone and nothing else in the library is touched meanwhile. A
// throw from a load (or a callback) stops handing out books and reaches the caller once the
// threads have ended. threads <= 0 sizes the pool to the machine; 1 reads on the calling thread.
void loadBooksInSlotOrder(Lexicon &lexicon, int first, const ParallelLoadCallbacks &callbacks, int threads = 0);

} // namespace kiv::core
