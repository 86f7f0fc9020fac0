#pragma once

#include "core/database/numberformat.h"

namespace kiv::app {

// The decimal and thousands separators of the user's locale, in Windows-1252, as numbers of a
// database table are written into entries.
core::NumberSeparators localeSeparators();

} // namespace kiv::app
