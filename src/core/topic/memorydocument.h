#pragma once

#include "richtext.h"

#include <string>
#include <vector>

namespace kiv::core {

// A rich text held in memory, for the core tests and kiv-tool. Appending at the end and reading
// runs in order cost constant time, so rendering and converting stay linear.
class MemoryDocument : public RichText {
public:
    // `defaultFormat` is what characters get before anyone sets their attributes.
    explicit MemoryDocument(CharFormat defaultFormat = {});

    std::string text() const override { return m_text; }
    int length() const override { return static_cast<int>(m_text.size()); }

    void setSelection(int start, int length) override;
    int selectionStart() const override { return m_selStart; }
    int selectionLength() const override { return m_selLength; }

    void replaceSelection(std::string_view text) override;

    SelectionFormat selectionFormat() const override;
    void setSelectionStyle(CharStyle style) override;
    void setSelectionSize(int points) override;
    void setSelectionColor(Color color) override;

    ParagraphFormat paragraphFormat() const override;
    void setParagraphAlignment(Alignment alignment) override;
    void setParagraphNumbering(Numbering numbering) override;

    int lineCount() const override { return static_cast<int>(m_paragraphs.size()); }
    std::string line(int index) const override;

    void clear() override;

    // Walks the stored runs: time proportional to the runs it passes.
    int runEnd(int start, int limit, AttributeMask mask) override;

    // The format of the character at `offset` (0 <= offset < length()).
    CharFormat formatAt(int offset) const;
    // The offset where paragraph `index` starts.
    int lineStart(int index) const;

private:
    // Characters [start, next run's start) share one format; neighbours always differ.
    struct FormatRun {
        int start = 0;
        CharFormat format;
    };
    // A paragraph runs from its start to the CR of the break before the next one.
    struct Paragraph {
        int start = 0;
        ParagraphFormat format;
    };

    int snap(int offset) const;
    std::size_t runIndexAt(int offset) const;
    std::size_t paragraphIndexAt(int offset) const;
    std::size_t splitRunAt(int offset);
    void mergeRuns(std::size_t first, std::size_t last);
    void erase(int start, int end);
    void insert(int at, const std::string &text);
    template <class Change>
    void changeFormat(Change change);
    template <class Change>
    void changeParagraphs(Change change);

    std::string m_text;
    std::vector<FormatRun> m_runs;        // empty exactly when the text is
    std::vector<Paragraph> m_paragraphs;  // never empty
    CharFormat m_defaultFormat;
    int m_selStart = 0;
    int m_selLength = 0;
    mutable std::size_t m_runHint = 0;    // last run looked up: reading in order stays O(1)
};

} // namespace kiv::core
