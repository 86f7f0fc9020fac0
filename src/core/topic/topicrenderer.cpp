#include "topicrenderer.h"

#include "markupparser.h"

#include <string>
#include <utility>

namespace kiv::core {
namespace {

void setParagraphAttributes(RichText &widget, const FormatState &state)
{
    widget.setSelection(widget.length(), 0);
    widget.setParagraphAlignment(state.alignment);
    widget.setParagraphNumbering(state.numbering);
}

// Whether the widget's text ends with a paragraph break, read from its last line rather than
// from the whole text.
bool endsWithBreak(const RichText &widget)
{
    const int lines = widget.lineCount();
    return lines > 1 && widget.line(lines - 1).empty();
}

// The length of the paragraph break that starts at `at`: CR LF, a lone CR and a lone LF each
// make one, as the widget counts them; 0 when none starts there.
std::size_t breakAt(std::string_view text, std::size_t at)
{
    if (text[at] == '\n')
        return 1;
    if (text[at] != '\r')
        return 0;
    return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

class DisplaySink : public MarkupSink {
public:
    DisplaySink(RichText &widget, LinkList *links) : m_widget(widget), m_links(links) {}

    // Records the breaks outside every element of `markup` into `cuts`.
    void recordCuts(std::string_view markup, std::vector<MarkupCut> *cuts)
    {
        m_markup = markup;
        m_cuts = cuts;
    }

    void topLevelSource(std::size_t begin, std::size_t end) override
    {
        m_sourceBegin = begin;
        m_sourceEnd = end;
        m_sourcePending = m_cuts != nullptr;
    }

    void text(std::string_view text, const FormatState &state, bool endsContent) override
    {
        // Plain text keeps its line breaks through entity decoding, one paragraph each. The
        // paragraphs they open take the format of the one they split, so they are cuts only when
        // that one has none, as after a break tag.
        int paragraph = 0;
        bool cutting = std::exchange(m_sourcePending, false);
        if (cutting) {
            paragraph = m_widget.lineCount() - 1;
            m_widget.setSelection(m_widget.length(), 0);
            cutting = m_widget.paragraphFormat() == ParagraphFormat{};
        }
        appendRun(m_widget, text, state.size, state.style, state.color);
        if (endsContent)
            setParagraphAttributes(m_widget, state);
        if (!cutting)
            return;
        for (std::size_t at = m_sourceBegin; at < m_sourceEnd;) {
            const std::size_t length = breakAt(m_markup.substr(0, m_sourceEnd), at);
            if (length == 0) {
                ++at;
                continue;
            }
            m_cuts->push_back(MarkupCut{at, at + length, ++paragraph});
            at += length;
        }
    }

    void link(std::string_view text, std::string_view target, const FormatState &state) override
    {
        appendLink(m_widget, text, target, state.size, state.style, m_links);
    }

    void lineBreak(const FormatState &state) override
    {
        appendRun(m_widget, "\r\n", state.size, state.style, state.color);
        setParagraphAttributes(m_widget, state);
        if (std::exchange(m_sourcePending, false))
            m_cuts->push_back(MarkupCut{m_sourceBegin, m_sourceEnd, m_widget.lineCount() - 1});
    }

    void focusMark(std::string_view tagText, const FormatState &state) override
    {
        appendLink(m_widget, tagText, "1", state.size, state.style, m_links);
    }

    void endContent(const FormatState &state) override { setParagraphAttributes(m_widget, state); }

    bool breakBeforeHeading() override { return m_widget.length() > 0 && !endsWithBreak(m_widget); }

private:
    RichText &m_widget;
    LinkList *m_links;
    std::string_view m_markup;
    std::vector<MarkupCut> *m_cuts = nullptr;
    std::size_t m_sourceBegin = 0;
    std::size_t m_sourceEnd = 0;
    bool m_sourcePending = false;
};

} // namespace

void appendRun(RichText &widget, std::string_view text, int size, CharStyle style, Color color)
{
    const int start = widget.length();
    widget.setSelection(start, 0);
    widget.replaceSelection(text);
    widget.setSelection(start, widget.length() - start);
    widget.setSelectionStyle(style);
    widget.setSelectionSize(size);
    widget.setSelectionColor(color);
}

void appendLink(RichText &widget, std::string_view text, std::string_view target, int size, CharStyle style,
                LinkList *links)
{
    const int start = widget.length();
    style.underline = true;
    appendRun(widget, text, size, style, kBlue);
    // The widget's count, not the text's: a lone CR or LF in a link text becomes a break.
    if (links)
        links->add(start, widget.length() - start, std::string(target));
}

void renderMarkup(RichText &widget, std::string_view markup, const FormatState &state,
                  const TopicRequestProc &request, LinkList *links)
{
    DisplaySink sink(widget, links);
    parseMarkup(markup, state, request, sink);
}

void renderTopic(std::string_view markup, const CharFormat &baseFont, RichText &widget, LinkList *links,
                 const TopicRequestProc &request, std::vector<MarkupCut> *cuts)
{
    // The request handler may change the entry the markup came from; render a copy.
    const std::string text(markup);
    widget.clear();
    if (links)
        links->clear();
    widget.setSelection(0, 0);
    widget.setParagraphAlignment(Alignment::Left);
    widget.setParagraphNumbering(Numbering::None);

    const FormatState state = startState(baseFont);
    if (cuts) {
        cuts->clear();
        DisplaySink sink(widget, links);
        sink.recordCuts(text, cuts);
        parseMarkup(text, state, request, sink);
        // A "<" after the last ">" shows as typed because no ">" follows it; text put after a
        // cut behind it could make it a tag, so such cuts are not offered.
        const std::size_t lastGreater = text.rfind('>');
        const std::size_t dangling = text.find('<', lastGreater == std::string::npos ? 0 : lastGreater + 1);
        while (!cuts->empty() && cuts->back().end > dangling)
            cuts->pop_back();
    } else {
        renderMarkup(widget, text, state, request, links);
    }

    // The last paragraph that counts is the one before a final break.
    const int lines = widget.lineCount();
    const int last = endsWithBreak(widget) ? lines - 2 : lines - 1;
    if (!widget.line(last).empty())
        renderMarkup(widget, "<br>", state, request, links);
    widget.setSelection(0, 0);
}

} // namespace kiv::core
