/*
 * Parses topic markup in one forward pass and reports text, breaks, links, focus marks, entry
 * titles and entered or left content tags to a sink. An explicit stack of frames replaces
 * recursion. Each frame is a view of the markup with the format state its content inherits. A
 * content tag pushes a child view up to its closing tag and moves the parent past that closing.
 * Pending breaks around headings travel as frame flags, and cached forward searches keep the scans
 * for ">" and closing tags linear.
 */
#include "markupparser.h"

#include "core/engine/asciicase.h"
#include "entities.h"
#include "linklist.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kiv::core {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kBreak = "\r\n";

enum class TagKind { Focus, LineBreak, Content, EntryTitle, None };

struct TagRule {
    std::string_view name; // compared with the characters after "<", upper-cased
    TagKind kind;
    MarkupTag tag;         // for TagKind::Content
    std::string_view closing;
};

// First match wins; a name only has to begin the tag ("<BIG>" is bold, "<BRIDGE>" a break).
constexpr std::array kRules = {
    TagRule{"FOCUS", TagKind::Focus, MarkupTag::Link, {}},
    TagRule{"BR", TagKind::LineBreak, MarkupTag::Link, {}},
    TagRule{"A", TagKind::Content, MarkupTag::Link, "</A>"},
    TagRule{"B", TagKind::Content, MarkupTag::Bold, "</B>"},
    TagRule{"I", TagKind::Content, MarkupTag::Italic, "</I>"},
    TagRule{"SMALL", TagKind::Content, MarkupTag::Small, "</SMALL>"},
    TagRule{"CENTER", TagKind::Content, MarkupTag::Center, "</CENTER>"},
    TagRule{"LI", TagKind::Content, MarkupTag::Bullet, "</LI>"},
    TagRule{"DIV ALIGN=RIGHT", TagKind::Content, MarkupTag::RightAlign, "</DIV>"},
    TagRule{"H1", TagKind::Content, MarkupTag::Heading, "</H1>"},
};
// There is one cached closing search per content tag, indexed by the tag's enum value through
// closingIndex; kRules holds eight content rules.
constexpr std::size_t kClosingKinds = 8;

std::size_t closingIndex(MarkupTag tag) { return static_cast<std::size_t>(tag); }

// Upper-cased prefix match; `upperName` is upper case already.
bool startsWithUpper(std::string_view text, std::size_t at, std::string_view upperName)
{
    if (at > text.size() || text.size() - at < upperName.size())
        return false;
    for (std::size_t i = 0; i < upperName.size(); ++i) {
        if (upperAscii(text[at + i]) != upperName[i])
            return false;
    }
    return true;
}

// Everything after `HREF="` when the attribute text has it (exact capitals), cut to
// (attribute length - 7) characters: the text between the quotes for the usual form.
std::string_view linkTarget(std::string_view attributes)
{
    // For "<A HREF="a.doc">" the attributes are "HREF="a.doc"" (12 characters), so start is 6 and
    // length is 12 - 7 = 5, giving "a.doc". Without "HREF=\"" the whole attribute text is
    // returned.
    const std::size_t at = attributes.find("HREF=\"");
    if (at == npos)
        return attributes;
    const std::size_t start = at + 6;
    const std::size_t wanted = attributes.size() >= 7 ? attributes.size() - 7 : 0;
    return attributes.substr(start, std::min(wanted, attributes.size() - start));
}

// A forward-only search: the parser never looks back, so each character is scanned once per
// kind of thing searched for.
class ForwardSearch {
public:
    template <class Find>
    std::size_t next(std::size_t from, Find find)
    {
        // A cached hit is reused when the new start lies between the last start and that hit. A
        // search from 5 that found 20 also answers a query from 10, since nothing matched in
        // 5..19.
        if (from < m_from || (m_at != npos && from > m_at)) {
            m_from = from;
            m_at = find(from);
        }
        return m_at;
    }

private:
    std::size_t m_from = npos; // the first query is always a miss
    std::size_t m_at = npos;
};

// A view [pos, end) of the markup still to be parsed, with the state its text is shown in. The
// root frame covers the whole markup.
struct Frame {
    std::size_t pos = 0;
    std::size_t end = 0;
    bool prefixBreak = false; // a CR LF written before the first piece (headings)
    bool suffixBreak = false; // a CR LF that follows the last character of the view (headings)
    bool endsWithLeaf = false; // the last thing written was a link, title, focus mark or "<"
    FormatState state;
    std::optional<MarkupTag> tag;
};

class Parser {
public:
    Parser(std::string_view markup, const TopicRequestProc &request, MarkupSink &sink)
        : m_markup(markup), m_request(request), m_sink(sink)
    {
    }

    // Each step does one bounded piece of work on the top frame, so deep nesting grows the vector
    // and not the call stack.
    void run(const FormatState &state)
    {
        m_stack.push_back(Frame{0, m_markup.size(), false, false, false, state, std::nullopt});
        while (!m_stack.empty())
            step();
    }

private:
    void step()
    {
        Frame &f = m_stack.back();
        // An exhausted frame unwinds in up to three steps: pending heading breaks, then the
        // content end after a leaf, then the pop and leave. The sink sees them in that order while
        // the frame's state is still current.
        if (f.pos >= f.end) {
            if (f.prefixBreak || f.suffixBreak) {
                std::string piece;
                if (f.prefixBreak)
                    piece += kBreak;
                if (f.suffixBreak)
                    piece += kBreak;
                f.prefixBreak = f.suffixBreak = false;
                f.endsWithLeaf = false;
                m_sink.text(piece, f.state, true);
                return;
            }
            // A content that ends with a link, a title, a focus mark or a literal "<" gives its
            // paragraph the format, just as one that ends with plain text.
            if (f.endsWithLeaf) {
                f.endsWithLeaf = false;
                m_sink.endContent(f.state);
                return;
            }
            // The tag is copied first, because pop_back destroys the frame that f refers to.
            const std::optional<MarkupTag> tag = f.tag;
            m_stack.pop_back();
            if (tag)
                m_sink.leave(*tag);
            return;
        }
        if (m_markup[f.pos] != '<') {
            plainPiece(f);
            return;
        }
        // Before a tag, the heading's leading break is sent on its own, since only plainPiece can
        // join it to following text.
        if (f.prefixBreak) {
            f.prefixBreak = false;
            f.endsWithLeaf = false;
            m_sink.text(kBreak, f.state, false);
            return;
        }
        // The frame is passed by index because content pushes a child frame, which can move the
        // vector's storage.
        tag(m_stack.size() - 1);
    }

    void plainPiece(Frame &f)
    {
        // The search is bounded by the view's end, so a "<" beyond it, such as a parent's closing
        // tag, is not seen.
        const void *hit = std::memchr(m_markup.data() + f.pos, '<', f.end - f.pos);
        const std::size_t lt = hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - m_markup.data()) : npos;
        const bool last = (lt == npos);
        std::string piece;
        if (f.prefixBreak)
            piece += kBreak;
        piece += decodeEntities(m_markup.substr(f.pos, (last ? f.end : lt) - f.pos));
        if (last && f.suffixBreak)
            piece += kBreak;
        f.prefixBreak = false;
        if (last)
            f.suffixBreak = false;
        if (m_stack.size() == 1)
            m_sink.topLevelSource(f.pos, last ? f.end : lt);
        f.pos = last ? f.end : lt;
        f.endsWithLeaf = false;
        m_sink.text(piece, f.state, last);
    }

    std::size_t nextGreater(std::size_t from)
    {
        return m_greater.next(from, [&](std::size_t p) { return m_markup.find('>', p); });
    }

    // Finds the first closing at or after from, in any letter case. Nesting of the same tag is not
    // counted: in "<B>a<B>b</B>c</B>" the first "</B>" ends the outer content.
    std::size_t nextClosing(MarkupTag tag, std::string_view closing, std::size_t from)
    {
        return m_closing[closingIndex(tag)].next(from, [&](std::size_t p) {
            for (std::size_t q = m_markup.find('<', p); q != npos; q = m_markup.find('<', q + 1)) {
                if (startsWithUpper(m_markup, q, closing))
                    return q;
            }
            return npos;
        });
    }

    const TagRule *classify(std::size_t at, std::size_t end) const
    {
        const std::string_view rest = m_markup.substr(0, end);
        for (const TagRule &rule : kRules) {
            if (startsWithUpper(rest, at, rule.name))
                return &rule;
        }
        return nullptr;
    }

    void literalLess(Frame &f)
    {
        // A literal "<" counts as a leaf, so content that ends with it still gets its paragraph
        // format.
        f.pos += 1;
        f.endsWithLeaf = true;
        m_sink.text("<", f.state, false);
    }

    void tag(std::size_t frameIndex)
    {
        Frame &f = m_stack[frameIndex];
        const std::size_t lt = f.pos;
        const std::size_t end = f.end;
        // A digit right after "<" makes an entry-title tag such as "<42>", which is checked before
        // the name rules.
        const bool digit = lt + 1 < end && m_markup[lt + 1] >= '0' && m_markup[lt + 1] <= '9';
        const TagRule *rule = digit ? nullptr : classify(lt + 1, end);
        if (!digit && !rule) {
            literalLess(f);
            return;
        }
        // A tag without its ">" would swallow the rest of the text; it shows as typed instead.
        const std::size_t gt = nextGreater(lt + 1);
        // The ">" must also lie inside the view; one beyond it belongs to the enclosing content.
        if (gt == npos || gt >= end) {
            literalLess(f);
            return;
        }
        if (digit) {
            entryTitle(f, lt, gt);
            return;
        }
        switch (rule->kind) {
        case TagKind::Focus:
            f.pos = gt + 1;
            f.endsWithLeaf = true;
            m_sink.focusMark(m_markup.substr(lt, gt + 1 - lt), f.state);
            return;
        case TagKind::LineBreak:
            if (frameIndex == 0)
                m_sink.topLevelSource(lt, gt + 1);
            f.pos = gt + 1;
            f.endsWithLeaf = false;
            m_sink.lineBreak(f.state);
            return;
        case TagKind::Content:
            content(frameIndex, *rule, lt, gt);
            return;
        default:
            literalLess(f);
            return;
        }
    }

    void entryTitle(Frame &f, std::size_t lt, std::size_t gt)
    {
        const std::string_view inner = m_markup.substr(lt + 1, gt - lt - 1);
        // "<42>" gives id 42 and caption "42". "<4x>" fails the whole-number test and leaves "<"
        // as text, and "4x>" is then parsed as plain text.
        const std::optional<EntryID> id = entryTarget(inner);
        // Not a number the program can look up: the characters stay visible.
        if (!id) {
            literalLess(f);
            return;
        }
        f.pos = gt + 1;
        f.endsWithLeaf = true;
        std::string caption(inner);
        if (m_request) {
            std::string text;
            m_request(*id, caption, text);
        }
        const FormatState state = f.state; // the handler runs code of its own; keep a copy
        m_sink.text(caption, state, false);
    }

    void content(std::size_t frameIndex, const TagRule &rule, std::size_t lt, std::size_t gt)
    {
        Frame &f = m_stack[frameIndex];
        const std::size_t start = gt + 1;
        const std::size_t close = nextClosing(rule.tag, rule.closing, start);
        // The closing counts only if it ends inside the view. With the view ending at 50 and
        // "</B>" at 48, the content is unclosed and runs to 50.
        const bool closed = close != npos && close + rule.closing.size() <= f.end;
        const std::size_t contentEnd = closed ? close : f.end;
        const std::size_t after = closed ? close + rule.closing.size() : f.end;
        // Unclosed content runs to the end of the view, and takes the view's final break along.
        const bool inheritedSuffix = !closed && f.suffixBreak;
        // afterChar is the character after the closing, or '\r' standing for the view's own
        // trailing break when the closing ends the view. Headings use it to decide on a break
        // after them.
        std::optional<char> afterChar;
        if (closed) {
            if (after < f.end)
                afterChar = m_markup[after];
            else if (f.suffixBreak)
                afterChar = '\r';
        }
        f.pos = after;
        // Only a link ends as a leaf here; any other content tag leaves the parent not ending with
        // one.
        f.endsWithLeaf = rule.tag == MarkupTag::Link;
        // An unclosed tag hands the view's trailing break to its child, so the parent must not
        // write it again.
        if (!closed)
            f.suffixBreak = false;
        FormatState state = f.state;

        switch (rule.tag) {
        case MarkupTag::Link: {
            // Link content is passed as written; its tags are not parsed here.
            std::string text(m_markup.substr(start, contentEnd - start));
            if (inheritedSuffix)
                text += kBreak;
            const std::string_view attributes =
                gt > lt + 3 ? m_markup.substr(lt + 3, gt - lt - 3) : std::string_view();
            m_sink.link(text, linkTarget(attributes), state);
            return;
        }
        case MarkupTag::Bold:
            state.style.bold = true;
            break;
        case MarkupTag::Italic:
            state.style.italic = true;
            break;
        case MarkupTag::Small:
            state.size -= 1;
            break;
        case MarkupTag::Center:
            state.alignment = Alignment::Center;
            break;
        case MarkupTag::Bullet:
            state.numbering = Numbering::Bullet;
            break;
        case MarkupTag::RightAlign:
            state.alignment = Alignment::Right;
            break;
        case MarkupTag::Heading:
            state.size += 2;
            state.style.bold = true;
            break;
        }
        Frame child{start, contentEnd, false, inheritedSuffix, false, state, rule.tag};
        if (rule.tag == MarkupTag::Heading) {
            // A heading gets a break after it unless a CR follows its closing: "<H1>T</H1>x" adds
            // one, while "<H1>T</H1>\r\n" does not.
            if (afterChar && *afterChar != '\r')
                child.suffixBreak = true;
            // Whether a break goes before the heading is the sink's answer, asked once per
            // heading.
            child.prefixBreak = m_sink.breakBeforeHeading();
        }
        // The child is pushed before enter is called, and f is not used after the push, which may
        // move it.
        m_stack.push_back(child);
        m_sink.enter(rule.tag);
    }

    std::string_view m_markup;
    const TopicRequestProc &m_request;
    MarkupSink &m_sink;
    std::vector<Frame> m_stack;
    ForwardSearch m_greater;
    std::array<ForwardSearch, kClosingKinds> m_closing;
};

} // namespace

// Uses the same first-prefix test as classify, but without a view end to cut the text.
bool startsTagName(std::string_view text, std::size_t at)
{
    for (const TagRule &rule : kRules) {
        if (startsWithUpper(text, at, rule.name))
            return true;
    }
    return false;
}

void parseMarkup(std::string_view markup, const FormatState &state, const TopicRequestProc &request,
                 MarkupSink &sink)
{
    Parser(markup, request, sink).run(state);
}

} // namespace kiv::core
