#include "topicrenderer.h"

#include "markupparser.h"

#include <string>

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

class DisplaySink : public MarkupSink {
public:
    DisplaySink(RichText &widget, LinkList *links) : m_widget(widget), m_links(links) {}

    void text(std::string_view text, const FormatState &state, bool endsContent) override
    {
        appendRun(m_widget, text, state.size, state.style, state.color);
        if (endsContent)
            setParagraphAttributes(m_widget, state);
    }

    void link(std::string_view text, std::string_view target, const FormatState &state) override
    {
        appendLink(m_widget, text, target, state.size, state.style, m_links);
    }

    void lineBreak(const FormatState &state) override
    {
        appendRun(m_widget, "\r\n", state.size, state.style, state.color);
        setParagraphAttributes(m_widget, state);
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
                 const TopicRequestProc &request)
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
    renderMarkup(widget, text, state, request, links);

    // The last paragraph that counts is the one before a final break.
    const int lines = widget.lineCount();
    const int last = endsWithBreak(widget) ? lines - 2 : lines - 1;
    if (!widget.line(last).empty())
        renderMarkup(widget, "<br>", state, request, links);
    widget.setSelection(0, 0);
}

} // namespace kiv::core
