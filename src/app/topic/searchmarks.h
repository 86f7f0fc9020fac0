#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <utility>
#include <vector>

class QTextDocument;
class QTextEdit;

namespace kiv::app {

// Search hits marked bold, underlined and red in the shown text, with the formats they had
// before, so that the marks can go again without showing the topic anew and never reach the
// stored text.
class SearchMarks {
public:
    // Marks every occurrence of `needle` (ignoring letter case) in the edit's document, as no
    // step the user could undo, and puts the caret on the last one.
    void mark(QTextEdit *edit, const QString &needle);
    // Gives the marked characters their formats back, in the shown document or in a copy of it.
    void restore(QTextDocument *doc) const;
    // Takes the marks out of the shown document and forgets them.
    void remove(QTextDocument *doc);
    // Forgets the marks of a document that is replaced anyway.
    void clear() { m_marks.clear(); }
    bool empty() const { return m_marks.empty(); }

private:
    struct Mark {
        QTextCursor range;
        std::vector<std::pair<int, QTextCharFormat>> runs; // length, format
    };
    std::vector<Mark> m_marks;
};

} // namespace kiv::app
