/*
 * Renders topic markup to an RTF fragment: parseMarkup drives RtfSink, which escapes plain and
 * link text into one output string, turns bold, italic and bullet tags into control words or
 * groups and line breaks into \line, and drops focus marks. Links are recorded with byte offsets
 * into that string. markupToRtf wraps the result in an outer group that sets the paragraph, font 1
 * and the base size.
 */
#include "rtfrenderer.h"

#include "markupparser.h"

namespace kiv::core {
namespace {

constexpr std::string_view kBulletStart =
    R"({\*\pn \pnlvlblt\ilvl0\ls1\pnrnot0\pnf92\pnstart1\pnindent360\pnhang{\pntxtb \'a3}} \ls1 {)";

class RtfSink : public MarkupSink {
public:
    RtfSink(std::string &out, LinkList *links) : m_out(out), m_links(links) {}

    void text(std::string_view text, const FormatState &, bool) override { appendRtfText(m_out, text); }

    void link(std::string_view text, std::string_view target, const FormatState &) override
    {
        const int start = static_cast<int>(m_out.size());
        appendRtfText(m_out, text);
        // Offsets count bytes of the whole output, added escape backslashes and anything the
        // string held before included.
        if (m_links)
            m_links->add(start, static_cast<int>(m_out.size()) - start, std::string(target));
    }

    void lineBreak(const FormatState &) override { m_out += "\\line \r\n"; }

    void focusMark(std::string_view, const FormatState &) override {}

    // Only Bold, Italic and Bullet write anything; the bullet text opens an inner group that
    // leave() closes with one brace.
    void enter(MarkupTag tag) override
    {
        if (tag == MarkupTag::Bold)
            m_out += "\\b ";
        else if (tag == MarkupTag::Italic)
            m_out += "\\i ";
        else if (tag == MarkupTag::Bullet)
            m_out += kBulletStart;
    }

    void leave(MarkupTag tag) override
    {
        if (tag == MarkupTag::Bold)
            m_out += "\\b0 ";
        else if (tag == MarkupTag::Italic)
            m_out += "\\i0 ";
        else if (tag == MarkupTag::Bullet)
            m_out += "}";
    }

private:
    std::string &m_out;
    LinkList *m_links;
};

} // namespace

void renderRtf(std::string &output, std::string_view markup, const FormatState &state,
               const TopicRequestProc &request, LinkList *links)
{
    RtfSink sink(output, links);
    parseMarkup(markup, state, request, sink);
}

std::string markupToRtf(std::string_view markup, const CharFormat &baseFont, LinkList *links,
                        const TopicRequestProc &request)
{
    if (links)
        links->clear();
    const std::string text(markup);
    // RTF sizes are in half points, so a 10-point base gives \fs20.
    std::string out = "{\\pard\\f1\\fs" + std::to_string(2 * baseFont.size) + "{";
    // Reserves about a quarter more for escapes and control words.
    out.reserve(out.size() + text.size() + text.size() / 4 + 2);
    renderRtf(out, text, startState(baseFont), request, links);
    out += "}}";
    return out;
}

void appendRtfText(std::string &out, std::string_view text)
{
    for (char c : text) {
        if (c == '\\' || c == '{' || c == '}')
            out += '\\';
        out += c;
    }
}

} // namespace kiv::core
