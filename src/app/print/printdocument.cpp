/*
 * Builds QTextDocuments for output, one entry or a whole book, and writes a document as an A4 PDF.
 * appendEntry adds the entry title as a level-2 heading, then renders the text through autoLink
 * and renderTopic into a separate document and inserts that as a fragment. forBook walks the
 * book's entry tree depth first and calls appendEntry for each entry in turn. Core strings are
 * Windows-1252 and are converted to UTF-16 for Qt.
 */
#include "printdocument.h"

#include "app/topic/qtextdocumentadapter.h"

#include "core/bookview/entrytreeindex.h"
#include "core/engine/codec.h"
#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"
#include "core/topic/topicrenderer.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <vector>

namespace kiv::app {
namespace {

QString text(const std::string &cp1252)
{
    const std::u16string utf16 = core::cp1252ToUtf16(cp1252);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

void appendEntry(QTextDocument &target, const core::Lexicon &lexicon, const core::Book &book, core::EntryID id,
                 bool first)
{
    const core::Entry *entry = book.entryById(id);
    // An unknown id adds nothing to the document.
    if (!entry)
        return;
    QTextCursor cursor(&target);
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat heading;
    heading.setTopMargin(first ? 0 : 18);
    heading.setBottomMargin(6);
    heading.setHeadingLevel(2);
    QTextCharFormat headingFont;
    headingFont.setFontPointSize(14);
    headingFont.setFontWeight(QFont::Bold);
    // A new document starts with one empty block, which the first heading reuses. Every later
    // heading opens a block of its own, so the page does not begin with an empty paragraph.
    if (first)
        cursor.setBlockFormat(heading);
    else
        cursor.insertBlock(heading);
    cursor.setBlockCharFormat(headingFont);
    cursor.insertText(text(entry->title), headingFont);

    // The text as the book view draws it, rendered apart and then moved in whole.
    QTextDocument body;
    {
        QTextDocumentAdapter adapter(&body);
        // Link captions: when a tag names an entry of the lexicon, its caption becomes that
        // entry's title; otherwise the caption is left as renderTopic passed it.
        const core::TopicRequestProc request = [&lexicon](core::EntryID tag, std::string &caption, std::string &) {
            if (lexicon.entryOf(tag))
                caption = lexicon.titleOf(tag);
        };
        core::renderTopic(core::autoLink(lexicon, book, id, entry->text), core::CharFormat{{}, 10, core::kBlack},
                          adapter, nullptr, request);
        // This flush is inside the adapter's scope, before body is read as a fragment below.
        adapter.flush();
    }
    // The new block gets empty block and character formats, so the body text does not inherit the
    // 14 pt bold heading.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertFragment(QTextDocumentFragment(&body));
}

std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    // A 10 pt default matches the 10 pt character format the entry text is rendered with.
    QFont font = document->defaultFont();
    font.setPointSize(10);
    document->setDefaultFont(font);
    return document;
}

} // namespace

std::unique_ptr<QTextDocument> PrintDocument::forEntry(const core::Lexicon &lexicon, core::Book &book, core::EntryID id)
{
    auto document = newDocument();
    appendEntry(*document, lexicon, book, id, true);
    return document;
}

std::unique_ptr<QTextDocument> PrintDocument::forBook(const core::Lexicon &lexicon, core::Book &book)
{
    auto document = newDocument();
    core::EntryTreeIndex tree(book);
    // Depth first with a stack of its own: a chain of sub-entries may be long.
    std::vector<std::pair<core::EntryID, int>> stack; // (parent, next row); parent 0 is the top level
    stack.emplace_back(0, 0);
    bool first = true;
    while (!stack.empty()) {
        // These are references into the back frame. The row is advanced before the push below,
        // because that push can reallocate the vector and leave them dangling.
        auto &[parent, row] = stack.back();
        const int count = parent == 0 ? tree.topLevelCount() : tree.childCount(parent);
        if (row >= count) {
            stack.pop_back();
            continue;
        }
        const core::EntryID id = parent == 0 ? tree.topLevelAt(row) : tree.childAt(parent, row);
        ++row;
        appendEntry(*document, lexicon, book, id, first);
        first = false;
        // The stack holds at most kMaxEntriesPerBook + 1 frames. An entry at that depth is
        // printed, but its children are not visited.
        if (stack.size() <= static_cast<std::size_t>(core::kMaxEntriesPerBook))
            stack.emplace_back(id, 0);
    }
    return document;
}

bool PrintDocument::writePdf(QTextDocument &document, const QString &fileName, const QString &title, QString *error)
{
    // The writer only complains on the console; a file that cannot be opened is told here.
    QFile probe(fileName);
    // Append mode tests whether the file can be written without truncating an existing one. The
    // writer then writes the file itself.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                         .arg(fileName, probe.errorString());
        return false;
    }
    probe.close();
    {
        // The writer is destroyed at the end of this block, before the file's size is checked.
        QPdfWriter writer(fileName);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kiv!"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        document.print(&writer);
    }
    const QFileInfo written(fileName);
    // An empty file counts as failure, since the probe alone may have created one.
    if (written.exists() && written.size() > 0)
        return true;
    if (error)
        *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(fileName);
    return false;
}

} // namespace kiv::app
