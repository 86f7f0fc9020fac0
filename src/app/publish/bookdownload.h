#pragma once

#include "core/publish/transport.h"
#include "core/publish/update.h"

#include <QMessageBox>

#include <functional>

class QWidget;

namespace kiv::core {
class Book;
}

namespace kiv::app {

// A book just added from an address is fetched at once, through the same download as the
// update dialog's "Laden", with a progress window and "Abbruch". When that fails the book stays
// empty in its category, listed by "Aktualisieren" for a later try, and a message says why.
// Returns true when the book was loaded.
using DownloadMessageFn = std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text)>;
bool downloadAddedBook(QWidget *parent, core::Book &book, const core::TransferOptions &transferOptions = {},
                       const DownloadMessageFn &showMessage = {});

} // namespace kiv::app
