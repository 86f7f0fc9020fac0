#include "markupconverter.h"

#include "core/engine/asciicase.h"
#include "entities.h"
#include "markupparser.h"

#include <string_view>
#include <vector>

namespace kiv::core {
namespace {

// Only bold, italic, underline and size end a run; colour does not.
constexpr AttributeMask kRunAttributes{true, true, true, true, false};

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view upper)
{
    if (at > text.size() || text.size() - at < upper.size())
        return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (upperAscii(text[at + i]) != upper[i])
            return false;
    }
    return true;
}

// Writes typed text so that the display shows it as typed. "&" that would start an entity
// becomes "&amp;". A "<" stays as typed when it shows literally anyway or begins a whole tag
// the user typed; it becomes "&lt;" when it would begin a tag only thanks to the markup written
// around it, or would close one of the elements the text is written into (`closings`).
// `text` is everything written between two tags, so what follows it is always "<" or the end.
// With `plainEnd`, a final "<" is written as "&lt;" too: a content that ends with a literal "<"
// would not give its paragraph the alignment and bullet.
void appendEscaped(std::string &out, std::string_view text, const std::vector<std::string_view> &closings,
                   bool plainEnd)
{
    const std::size_t lastGreater = text.rfind('>');
    std::size_t done = 0;
    for (std::size_t i = text.find_first_of("&<"); i != std::string_view::npos; i = text.find_first_of("&<", i + 1)) {
        bool escape = false;
        if (text[i] == '&') {
            escape = entityAt(text, i) != 0;
        } else {
            const bool typedTag = lastGreater != std::string_view::npos && lastGreater > i;
            escape = (startsTagName(text, i + 1) && !typedTag) || (plainEnd && i + 1 == text.size());
            for (std::string_view closing : closings)
                escape = escape || startsWithNoCase(text, i, closing);
        }
        if (!escape)
            continue;
        out.append(text.substr(done, i - done));
        out += text[i] == '&' ? "&amp;" : "&lt;";
        done = i + 1;
    }
    out.append(text.substr(done));
}

// Link content is shown exactly as written, so a link text can only be written as a link when
// it holds none of the closing tags of the elements around it (its own "</A>" included), and
// a target only without ">".
bool canWriteLink(std::string_view piece, std::string_view target, const std::vector<std::string_view> &closings)
{
    if (target.find('>') != std::string_view::npos)
        return false;
    for (std::size_t i = piece.find('<'); i != std::string_view::npos; i = piece.find('<', i + 1)) {
        if (startsWithNoCase(piece, i, "</A>"))
            return false;
        for (std::string_view closing : closings) {
            if (startsWithNoCase(piece, i, closing))
                return false;
        }
    }
    return true;
}

// Collects one paragraph. Runs written without any tag follow each other directly in the
// markup, so they are escaped together.
class ParagraphWriter {
public:
    // Only a paragraph that ends with a break is written into its elements.
    ParagraphWriter(ParagraphFormat format, bool endsWithBreak) : m_break(endsWithBreak)
    {
        if (!endsWithBreak)
            return;
        if (format.numbering == Numbering::Bullet) {
            m_open = "<LI>";
            m_close = "</LI>";
            m_closings.push_back("</LI>");
        }
        if (format.alignment == Alignment::Center) {
            m_open = "<CENTER>" + m_open;
            m_close += "</CENTER>";
            m_closings.push_back("</CENTER>");
        } else if (format.alignment == Alignment::Right) {
            m_open = "<DIV ALIGN=RIGHT>" + m_open;
            m_close += "</DIV>";
            m_closings.push_back("</DIV>");
        }
    }

    // `linkTarget` is empty for text that is not written as a link.
    void run(std::string_view piece, CharStyle style, const std::string &linkTarget)
    {
        std::vector<std::string_view> closings = m_closings;
        if (style.bold)
            closings.push_back("</B>");
        if (style.italic)
            closings.push_back("</I>");
        const bool link = !linkTarget.empty() && canWriteLink(piece, linkTarget, closings);
        if (!link && !style.bold && !style.italic) {
            m_plain += piece;
            return;
        }
        flushPlain();
        std::string body;
        if (link) {
            body.reserve(piece.size() + linkTarget.size() + 16);
            body += "<A HREF=\"";
            body += linkTarget;
            body += "\">";
            body += piece;
            body += "</A>";
        } else {
            appendEscaped(body, piece, closings, !m_closings.empty());
            m_carriesFormat = m_carriesFormat || !piece.empty();
        }
        if (style.bold)
            body = "<B>" + body + "</B>";
        if (style.italic)
            body = "<I>" + body + "</I>";
        m_markup += body;
    }

    std::string finish()
    {
        flushPlain();
        if (!m_break)
            return std::move(m_markup);
        if (m_open.empty())
            return m_markup + "<br>";
        // The display gives a paragraph its alignment and bullet after a plain text that ends an
        // element's content. When the paragraph ends with a link instead, its elements close
        // after the last plain text, so that the format is not lost at the next display.
        std::size_t split = m_markup.size();
        if (!m_carriesFormat && m_plainEnd != std::string::npos)
            split = m_plainEnd;
        return m_open + m_markup.substr(0, split) + m_close + m_markup.substr(split) + "<br>";
    }

private:
    void flushPlain()
    {
        if (m_plain.empty())
            return;
        appendEscaped(m_markup, m_plain, m_closings, !m_closings.empty());
        m_plain.clear();
        m_plainEnd = m_markup.size();
    }

    bool m_break = false;
    std::string m_open;
    std::string m_close;
    std::vector<std::string_view> m_closings;
    std::string m_markup;
    std::string m_plain;
    std::size_t m_plainEnd = std::string::npos; // end of the last plain text in m_markup
    bool m_carriesFormat = false;               // a bold or italic text gives the format anyway
};

} // namespace

std::string richTextToMarkup(RichText &widget, int /*baseSize*/, const LinkList *links)
{
    widget.setSelection(0, 0);
    const std::string text = widget.text();
    const int n = static_cast<int>(text.size());
    std::string result;
    if (n == 0)
        return result;
    result.reserve(text.size() + text.size() / 4);

    int pos = 0;
    while (pos < n) {
        const std::size_t breakAt = text.find('\r', static_cast<std::size_t>(pos));
        const int lineEnd = breakAt == std::string::npos ? n : static_cast<int>(breakAt);
        const bool endsWithBreak = lineEnd < n;

        widget.setSelection(pos, 0);
        ParagraphWriter paragraph(widget.paragraphFormat(), endsWithBreak);

        // An empty paragraph is one empty run, read at its paragraph mark.
        do {
            const int runEnd = (pos == lineEnd) ? pos : uniformRunEnd(widget, pos, lineEnd, kRunAttributes);
            widget.setSelection(pos, runEnd - pos);
            const CharStyle style = widget.selectionFormat().format.style;
            const std::string_view piece = std::string_view(text).substr(pos, runEnd - pos);

            // Entry links and addresses are found again at display time; only links the user
            // made to files and other addresses are written.
            std::string target;
            if (style.underline && links && !piece.starts_with("http://") && !piece.starts_with("mailto:")) {
                target = links->targetAt(pos);
                if (entryTarget(target))
                    target.clear();
            }
            paragraph.run(piece, style, target);
            pos = runEnd;
        } while (pos < lineEnd);

        result += paragraph.finish();
        if (endsWithBreak)
            pos = lineEnd + 2;
    }
    widget.setSelection(n, 0);
    return result;
}

} // namespace kiv::core
