#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace kiv::core {
class Book;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

struct OpenedBooks {
    std::vector<core::Book *> added; // appended to the library: each needs its button
    core::Book *show = nullptr;      // the book to show: the last one named that is in the library now
};

// Book files handed to the program (by the file manager, or by a second start): each one goes
// the add-book dialog's way into the library, a file of the library is only shown. `warn` tells
// about a file that could not be added or that is damaged.
OpenedBooks openBookFiles(core::Lexicon &lexicon, const std::string &programFolder, const QStringList &paths,
                          const std::function<void(const QString &caption, const QString &text)> &warn);

} // namespace kiv::app
