#pragma once

#include <QIcon>

namespace kiv::core {
class Book;
}

namespace kiv::app {

// The picture of book symbol 0 to 5 (a number outside that range, from a damaged file, shows 0).
QIcon bookSymbolIcon(int symbol);
// The book's symbol with its marks drawn over it at the same origin: the author's copy mark,
// or else the update mark when it receives updates and the lock when it may not be changed.
QIcon bookIcon(const core::Book &book);

} // namespace kiv::app
