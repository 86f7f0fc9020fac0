#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kiv::core {
class Lexicon;
}

namespace kiv::app {

// The dialogs of "Als HTML-Website exportieren...", replaceable so tests run without modal windows.
struct HtmlSiteUi {
    // The folder for the site, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget *parent, const QString &title)> askFolder;
    // The closing message; `error` picks the critical icon. `startPage` is set after success, so
    // the real box can offer to open the site.
    std::function<void(QWidget *parent, bool error, const QString &text, const QString &startPage)> showMessage;
};

// QFileDialog, a progress dialog and QMessageBox.
HtmlSiteUi defaultHtmlSiteUi();

// Asks for a folder and writes the library there as a linked website, with progress and a
// message that says where the site went and which books were left out.
void exportHtmlSite(QWidget *parent, core::Lexicon &lexicon, const HtmlSiteUi &ui = defaultHtmlSiteUi());

} // namespace kiv::app
