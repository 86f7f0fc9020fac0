#include "markupconverter.h"

#include "core/engine/asciicase.h"

#include <algorithm>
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

// Typed text is written so that the next display shows exactly these characters: no "<" can
// open a tag and no "&" an entity.
void appendEscaped(std::string &out, std::string_view text)
{
    std::size_t done = 0;
    for (std::size_t i = text.find_first_of("&<"); i != std::string_view::npos; i = text.find_first_of("&<", i + 1)) {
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

// Kept small: a paragraph may hold hundreds of thousands of runs.
struct Run {
    std::string_view piece;
    CharFormat format;
    int target = -1; // index into the paragraph's targets; -1 unless written as a link
};

struct Paragraph {
    std::vector<Run> runs;
    std::vector<std::string> targets;
    ParagraphFormat format;
    bool empty() const { return runs.empty(); }
};

// The character elements a run is written in; neighbours with the same ones share them.
struct Elements {
    bool italic = false;
    bool bold = false;
    bool small = false;
    bool operator==(const Elements &) const = default;
};

void open(std::string &out, const Elements &e)
{
    if (e.italic)
        out += "<I>";
    if (e.bold)
        out += "<B>";
    if (e.small)
        out += "<SMALL>";
}

void close(std::string &out, const Elements &e)
{
    if (e.small)
        out += "</SMALL>";
    if (e.bold)
        out += "</B>";
    if (e.italic)
        out += "</I>";
}

// A heading is a paragraph of bold text two points above the base size.
bool isHeading(const Paragraph &p, int baseSize)
{
    return !p.empty() && std::all_of(p.runs.begin(), p.runs.end(), [&](const Run &r) {
        return r.format.style.bold && r.format.size == baseSize + 2;
    });
}

// Writes one paragraph's content and its paragraph elements, without the break after it.
std::string writeParagraph(const Paragraph &p, int baseSize, bool heading)
{
    std::vector<std::string_view> wrappers;
    std::string openTags;
    std::string closeTags;
    if (p.format.alignment == Alignment::Center) {
        openTags += "<CENTER>";
        wrappers.push_back("</CENTER>");
    } else if (p.format.alignment == Alignment::Right) {
        openTags += "<DIV ALIGN=RIGHT>";
        wrappers.push_back("</DIV>");
    }
    if (p.format.numbering == Numbering::Bullet) {
        openTags += "<LI>";
        wrappers.push_back("</LI>");
    }
    for (auto it = wrappers.rbegin(); it != wrappers.rend(); ++it)
        closeTags += *it;
    if (heading) {
        openTags += "<H1>";
        closeTags = "</H1>" + closeTags;
        wrappers.push_back("</H1>");
    }

    std::string body;
    if (p.empty() && !wrappers.empty()) {
        // The display gives a paragraph its alignment and bullet where an element's content
        // ends with text or a link; an empty link is such an end that shows nothing.
        body = "<A></A>";
    }
    Elements current;
    for (const Run &run : p.runs) {
        Elements wanted;
        wanted.italic = run.format.style.italic;
        wanted.bold = run.format.style.bold && !heading;
        wanted.small = !heading && run.format.size == baseSize - 1;
        if (!(wanted == current)) {
            close(body, current);
            open(body, wanted);
            current = wanted;
        }
        bool link = run.target >= 0;
        std::string_view target;
        if (link) {
            target = p.targets[static_cast<std::size_t>(run.target)];
            std::vector<std::string_view> closings = wrappers;
            if (wanted.italic)
                closings.push_back("</I>");
            if (wanted.bold)
                closings.push_back("</B>");
            if (wanted.small)
                closings.push_back("</SMALL>");
            link = canWriteLink(run.piece, target, closings);
        }
        if (link) {
            body += "<A HREF=\"";
            body += target;
            body += "\">";
            body += run.piece;
            body += "</A>";
        } else {
            appendEscaped(body, run.piece);
        }
    }
    close(body, current);
    return openTags + body + closeTags;
}

// Appends one paragraph and the break after it, if one is written.
void writeWithBreak(std::string &result, const Paragraph &p, int baseSize, bool last, bool breakDropped)
{
    if (last && p.empty())
        return;
    const bool heading = isHeading(p, baseSize);
    result += writeParagraph(p, baseSize, heading);
    if (last || breakDropped)
        return;
    // A heading brings its own break when something follows it, unless elements around it
    // end right after it.
    if (heading && p.format == ParagraphFormat{})
        return;
    result += "<br>";
}

// Where links start and end, so that two links of one look next to each other stay two.
std::vector<int> linkBoundaries(const LinkList *links)
{
    std::vector<int> out;
    if (!links)
        return out;
    for (const Link &l : links->links()) {
        out.push_back(l.start);
        out.push_back(l.start + l.length);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

std::string richTextToMarkup(RichText &widget, int baseSize, const LinkList *links,
                             std::vector<std::size_t> *paragraphEnds)
{
    if (paragraphEnds)
        paragraphEnds->clear();
    widget.setSelection(0, 0);
    const std::string text = widget.text();
    const int n = static_cast<int>(text.size());
    std::string result;
    if (n == 0)
        return result;
    result.reserve(text.size() + text.size() / 4);
    const std::vector<int> boundaries = linkBoundaries(links);

    // Read paragraph by paragraph; the last one has no break after it.
    std::vector<Paragraph> paragraphs;
    int pos = 0;
    for (;;) {
        const std::size_t breakAt = text.find('\r', static_cast<std::size_t>(pos));
        const int lineEnd = breakAt == std::string::npos ? n : static_cast<int>(breakAt);
        widget.setSelection(pos, 0);
        Paragraph paragraph;
        paragraph.format = widget.paragraphFormat();
        while (pos < lineEnd) {
            int runEnd = uniformRunEnd(widget, pos, lineEnd, kRunAttributes);
            widget.setSelection(pos, runEnd - pos);
            const CharFormat format = widget.selectionFormat().format;
            if (format.style.underline) {
                // A run of one look may hold the end of one link and the start of the next.
                const auto next = std::upper_bound(boundaries.begin(), boundaries.end(), pos);
                if (next != boundaries.end() && *next < runEnd)
                    runEnd = *next;
            }
            const std::string_view piece = std::string_view(text).substr(pos, runEnd - pos);
            // Entry links and addresses are found again at display time; only links the user
            // made to files and other addresses are written.
            int targetIndex = -1;
            if (format.style.underline && links && !piece.starts_with("http://") && !piece.starts_with("mailto:")) {
                std::string target = links->targetAt(pos);
                if (!target.empty() && !entryTarget(target)) {
                    targetIndex = static_cast<int>(paragraph.targets.size());
                    paragraph.targets.push_back(std::move(target));
                }
            }
            paragraph.runs.push_back(Run{piece, format, targetIndex});
            pos = runEnd;
        }
        paragraphs.push_back(std::move(paragraph));
        if (lineEnd == n)
            break;
        pos = lineEnd + 2;
    }

    // The display ends every non-empty text with a break, so a break before a final empty
    // paragraph is not written: the markup stays as it was stored, edit after edit.
    const std::size_t count = paragraphs.size();
    const bool dropFinalBreak = count >= 2 && paragraphs[count - 1].empty() && !paragraphs[count - 2].empty();
    for (std::size_t i = 0; i < count; ++i) {
        writeWithBreak(result, paragraphs[i], baseSize, i + 1 == count, dropFinalBreak && i + 2 == count);
        if (paragraphEnds)
            paragraphEnds->push_back(result.size());
    }
    widget.setSelection(n, 0);
    return result;
}

} // namespace kiv::core
