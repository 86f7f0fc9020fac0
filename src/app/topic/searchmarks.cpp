/*
 * Highlights every occurrence of a search string in a text edit's document and later puts the
 * earlier formatting back. mark stores, per hit, its cursor range and the run-length-compressed
 * character formats beneath it, then merges a bold, underlined red format over the hit. restore
 * writes those runs back, and remove does that in one edit block before forgetting the marks. Undo
 * is off around both.
 */
#include "searchmarks.h"

#include "core/topic/richtext.h"

#include <QColor>
#include <QFont>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace kiv::app {

void SearchMarks::mark(QTextEdit *edit, const QString &needle)
{
    QTextDocument *doc = edit->document();
    QTextCharFormat mark;
    mark.setFontWeight(QFont::Bold);
    mark.setFontItalic(false);
    mark.setFontUnderline(true);
    mark.setForeground(QColor(core::kRed.red, core::kRed.green, core::kRed.blue));

    const bool updates = edit->updatesEnabled();
    edit->setUpdatesEnabled(false);
    // Marks are no edit the user could undo.
    doc->setUndoRedoEnabled(false);
    QTextCursor block(doc);
    block.beginEditBlock();
    QTextCursor last;
    // Searching from one past the previous hit's start also finds overlapping hits: "aa" in "aaa"
    // hits at 0 and 1.
    for (int position = -1;;) {
        QTextCursor hit = doc->find(needle, position + 1);
        if (hit.isNull())
            break;
        Mark record{hit, {}};
        // Formats are read one character at a time and equal neighbours merge, so three characters
        // in one format become the single run (3, format).
        for (int p = hit.selectionStart(); p < hit.selectionEnd(); ++p) {
            QTextCursor at(doc);
            at.setPosition(p);
            at.setPosition(p + 1, QTextCursor::KeepAnchor);
            const QTextCharFormat format = at.charFormat();
            if (!record.runs.empty() && record.runs.back().second == format)
                ++record.runs.back().first;
            else
                record.runs.emplace_back(1, format);
        }
        m_marks.push_back(std::move(record));
        hit.mergeCharFormat(mark);
        position = hit.selectionStart();
        last = hit;
    }
    block.endEditBlock();
    doc->setUndoRedoEnabled(true);
    edit->setUpdatesEnabled(updates);
    if (!last.isNull())
        edit->setTextCursor(last);
}

void SearchMarks::restore(QTextDocument *doc) const
{
    // Newest mark first, so that overlapping hits end with the oldest formats.
    for (auto mark = m_marks.rbegin(); mark != m_marks.rend(); ++mark) {
        int position = mark->range.selectionStart();
        const int end = mark->range.selectionEnd();
        for (const auto &[length, format] : mark->runs) {
            // The stored cursor moves with later edits, so a run that no longer fits is cut short
            // and the runs after it are skipped.
            const int runEnd = std::min(position + length, end);
            if (runEnd <= position)
                break;
            QTextCursor c(doc);
            c.setPosition(position);
            c.setPosition(runEnd, QTextCursor::KeepAnchor);
            c.setCharFormat(format);
            position = runEnd;
        }
    }
}

void SearchMarks::remove(QTextDocument *doc)
{
    // With nothing marked, the document is left untouched and no edit block is opened.
    if (m_marks.empty())
        return;
    doc->setUndoRedoEnabled(false);
    QTextCursor block(doc);
    block.beginEditBlock();
    restore(doc);
    block.endEditBlock();
    doc->setUndoRedoEnabled(true);
    m_marks.clear();
}

} // namespace kiv::app
