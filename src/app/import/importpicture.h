#pragma once

#include <QPixmap>

namespace kiv::app {

// The wizard's picture strip: a few records flowing into a book.
QPixmap importPicture(int width, int height);

} // namespace kiv::app
