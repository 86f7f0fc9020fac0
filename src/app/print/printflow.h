#pragma once

#include "core/engine/entryid.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kiv::core {
class Book;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

// "Drucken..." and "Als PDF speichern...": the entry on display or the whole book.
struct PrintUi {
    enum class Scope { Entry, Book };
    // Which of the two; nothing when cancelled. Only asked when an entry is on display.
    std::function<std::optional<Scope>(QWidget *parent, const QString &caption)> askScope;
    // The PDF file to write, or nothing when cancelled.
    std::function<std::optional<QString>(QWidget *parent, const QString &suggestion)> askPdfFile;
    std::function<void(QWidget *parent, const QString &caption, const QString &text)> showError;
};

PrintUi defaultPrintUi();

// Shows the print preview with its print button; the printer dialog is Qt's, in German.
void printFlow(QWidget *parent, const core::Lexicon &lexicon, core::Book &book, core::EntryID shown,
               const PrintUi &ui = defaultPrintUi());
// Asks for a file and writes the PDF.
void pdfFlow(QWidget *parent, const core::Lexicon &lexicon, core::Book &book, core::EntryID shown,
             const PrintUi &ui = defaultPrintUi());

} // namespace kiv::app
