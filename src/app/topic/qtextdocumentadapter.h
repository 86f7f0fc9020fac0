#pragma once

#include "core/topic/richtext.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kiv::app {

// The rich-text interface over a QTextDocument, for the topic panel.
//
// Qt counts a paragraph break as one position; this adapter maps every offset so that callers
// see the CR LF counting of the interface. Alignment is the block format's, a bullet is
// membership of a disc-style QTextList. Text appended at the end (what the renderer does run by
// run) is held back and written with its final format, neighbours of one format in one insert;
// reading, editing elsewhere, a selection away from the end and flush() write it. The caller
// opens an edit block around a whole rendering, so that Qt lays out the document once.
//
// The adapter does not own the document. It reads the document's character formats through a
// cache that its own edits and the document's change signal invalidate; Qt delays that signal
// inside an edit block, so within one only the adapter may change the document.
class QTextDocumentAdapter : public core::RichText {
public:
    explicit QTextDocumentAdapter(QTextDocument *document);
    ~QTextDocumentAdapter() override;

    QTextDocumentAdapter(const QTextDocumentAdapter &) = delete;
    QTextDocumentAdapter &operator=(const QTextDocumentAdapter &) = delete;

    // Writes the held-back text into the document.
    void flush();

    std::string text() const override;
    int length() const override;

    void setSelection(int start, int length) override;
    int selectionStart() const override { return m_selStart; }
    int selectionLength() const override { return m_selLength; }

    void replaceSelection(std::string_view text) override;

    core::SelectionFormat selectionFormat() const override;
    void setSelectionStyle(core::CharStyle style) override;
    void setSelectionSize(int points) override;
    void setSelectionColor(core::Color color) override;

    core::ParagraphFormat paragraphFormat() const override;
    void setParagraphAlignment(core::Alignment alignment) override;
    void setParagraphNumbering(core::Numbering numbering) override;

    int lineCount() const override;
    std::string line(int index) const override;

    void clear() override;

    // Within one paragraph, walks the block's fragments: time proportional to the run.
    int runEnd(int start, int limit, core::AttributeMask mask) override;

    // Qt position <-> offset of the interface.
    int toPosition(int offset) const;
    int toOffset(int position) const;

private:
    struct Fragment {
        int start = 0; // Qt positions
        int end = 0;
        core::CharFormat format;
    };
    struct BlockSpan {
        int number = -1;
        int position = 0; // Qt position of the block's first character
        int textLength = 0;
    };

    int committedLength() const;
    int snap(int offset) const;
    BlockSpan blockAtOffset(int offset) const;
    const std::vector<Fragment> &fragmentsOf(int blockNumber) const;
    core::CharFormat formatAtPosition(int position) const;
    core::CharFormat defaultFormat() const;
    core::CharFormat toCore(const QTextCharFormat &format) const;
    core::CharFormat toCore(const QTextCharFormat &format, const core::CharFormat &base) const;
    QTextCharFormat insertionFormat(int offset) const;
    const QTextCharFormat &qtFormat(const core::CharFormat &format);
    void changed() { ++m_revision; }
    bool selectionIsPending() const;
    bool selectionAtPendingEnd() const;
    core::ParagraphFormat pendingEndParagraph() const;
    void applyParagraph(const QTextBlock &block, core::ParagraphFormat format);
    template <class Visit>
    void forSelectedBlocks(Visit visit);

    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_contentsChanged;
    QTextCursor m_cursor;
    int m_selStart = 0;
    int m_selLength = 0;

    // Runs appended at the end and not yet written: CR LF breaks, Windows-1252. A run's
    // attributes that nobody set are those of the character before it.
    struct PendingRun {
        std::size_t start = 0; // in m_pending
        core::CharFormat format;
        bool styleSet = false;
        bool sizeSet = false;
        bool colorSet = false;
        // The alignment and numbering the last paragraph gets after this run.
        std::optional<core::ParagraphFormat> paragraphAfter;
    };
    std::string m_pending;
    std::vector<PendingRun> m_pendingRuns;

    // Formats written so far, as Qt's: an entry repeats a few formats many times.
    std::vector<std::pair<core::CharFormat, QTextCharFormat>> m_formats;

    std::uint64_t m_revision = 0;
    mutable int m_length = 0;
    mutable std::uint64_t m_lengthRevision = ~0ull;
    mutable BlockSpan m_blockHint;
    mutable std::uint64_t m_blockHintRevision = ~0ull;
    mutable int m_fragmentsBlock = -1;
    mutable std::uint64_t m_fragmentsRevision = ~0ull;
    mutable std::vector<Fragment> m_fragments;
};

} // namespace kiv::app
