#pragma once

#include "core/engine/entryid.h"

#include <QString>

#include <memory>

class QTextDocument;

namespace kiv::core {
class Book;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

// What goes on paper: each entry's title as a heading, then its text as the book view shows it
// (formatting and automatic links). Printed without a page size of its own, so that Qt numbers
// the pages.
class PrintDocument {
public:
    // One entry.
    static std::unique_ptr<QTextDocument> forEntry(const core::Lexicon &lexicon, core::Book &book, core::EntryID id);
    // Every entry of the book in the order of its entry tree (the list of a plain book), each
    // sub-entry after its parent.
    static std::unique_ptr<QTextDocument> forBook(const core::Lexicon &lexicon, core::Book &book);
    // Writes the document as an A4 PDF; false with the reason in `error` when that failed.
    static bool writePdf(QTextDocument &document, const QString &fileName, const QString &title, QString *error);
};

} // namespace kiv::app
