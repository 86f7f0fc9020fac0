#pragma once

#include <QIcon>

namespace kiv::app {

// The picture of book symbol 0 to 5 (other numbers fold into that range), in 16 and 32 pixels.
QIcon bookSymbolIcon(int symbol);

} // namespace kiv::app
