/*
 * Keeps a rich text as one string with CR LF breaks, plus two sorted vectors: format runs that
 * each cover the characters up to the next run's start, and paragraphs that each start just after
 * an LF. Every edit goes through replaceSelection, which erases the selection and then inserts
 * normalised text, shifting run and paragraph starts by what was removed or added. Formatting
 * splits runs at the selection ends, changes the runs between and merges equal neighbours again.
 * Offsets are snapped off the LF of a break, and a run-index hint keeps lookups in reading order
 * constant time.
 */
#include "memorydocument.h"

#include <algorithm>
#include <cstdint>

namespace kiv::core {
namespace {

// CR LF, lone CR and lone LF all become CR LF.
std::string normaliseBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR followed by LF was already written as a pair; skipping the LF keeps "\r\n" from
            // becoming two breaks.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

MemoryDocument::MemoryDocument(CharFormat defaultFormat) : m_defaultFormat(defaultFormat)
{
    // The empty paragraph at 0 keeps m_paragraphs non-empty, so paragraphIndexAt finds a paragraph
    // for any offset >= 0.
    m_paragraphs.push_back({});
}

int MemoryDocument::snap(int offset) const
{
    const int n = length();
    offset = std::clamp(offset, 0, n);
    // An offset between CR and LF moves to the CR: in "a\r\nb", offset 2 becomes 1, so no
    // selection or edit splits a break.
    if (offset > 0 && offset < n && m_text[offset - 1] == '\r' && m_text[offset] == '\n')
        --offset;
    return offset;
}

void MemoryDocument::setSelection(int start, int length)
{
    // Sums in 64 bits so a huge length cannot overflow int; a negative length counts as zero, and
    // the end is clamped to the text before the cast back.
    const std::int64_t end = static_cast<std::int64_t>(start) + std::max(length, 0);
    m_selStart = snap(start);
    const int selEnd = snap(static_cast<int>(std::min<std::int64_t>(end, this->length())));
    m_selLength = std::max(0, selEnd - m_selStart);
}

std::size_t MemoryDocument::runIndexAt(int offset) const
{
    const auto covers = [&](std::size_t i) {
        return i < m_runs.size() && m_runs[i].start <= offset
               && (i + 1 == m_runs.size() || m_runs[i + 1].start > offset);
    };
    // The last run found, then its successor, are tried first; otherwise upper_bound finds the
    // first run starting after offset and the one before it is taken. Needs non-empty runs and
    // offset >= 0, so callers clamp.
    if (covers(m_runHint))
        return m_runHint;
    if (covers(m_runHint + 1))
        return ++m_runHint;
    auto it = std::upper_bound(m_runs.begin(), m_runs.end(), offset,
                               [](int o, const FormatRun &r) { return o < r.start; });
    m_runHint = static_cast<std::size_t>(it - m_runs.begin()) - 1;
    return m_runHint;
}

std::size_t MemoryDocument::paragraphIndexAt(int offset) const
{
    auto it = std::upper_bound(m_paragraphs.begin(), m_paragraphs.end(), offset,
                               [](int o, const Paragraph &p) { return o < p.start; });
    return static_cast<std::size_t>(it - m_paragraphs.begin()) - 1;
}

CharFormat MemoryDocument::formatAt(int offset) const
{
    if (m_runs.empty())
        return m_defaultFormat;
    // Clamping to the last character lets the end of the text read the format of its final
    // character.
    return m_runs[runIndexAt(std::clamp(offset, 0, length() - 1))].format;
}

int MemoryDocument::lineStart(int index) const
{
    if (index < 0 || index >= lineCount())
        return length();
    return m_paragraphs[index].start;
}

std::size_t MemoryDocument::splitRunAt(int offset)
{
    // Index size() stands for the end of the text, so a range [i, j) built from two splits reaches
    // the last run.
    if (offset >= length())
        return m_runs.size();
    const std::size_t r = runIndexAt(offset);
    if (m_runs[r].start == offset)
        return r;
    // Splits run r into two with the same format: {0,A} split at 3 becomes {0,A},{3,A} and returns
    // 1. The equal neighbours this leaves are joined again by mergeRuns.
    m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, FormatRun{offset, m_runs[r].format});
    return r + 1;
}

void MemoryDocument::mergeRuns(std::size_t first, std::size_t last)
{
    if (m_runs.empty())
        return;
    // Run 0 has no predecessor to compare with, so compaction starts at 1; hi is clamped for
    // callers that pass runs.size().
    const std::size_t lo = std::max<std::size_t>(first, 1);
    const std::size_t hi = std::min(last, m_runs.size() - 1);
    if (lo > hi)
        return;
    std::size_t write = lo;
    // Keeps a run only when its format differs from the last kept one: formats A,B,B,A merged over
    // 1..3 become A,B,A. The run after hi is not compared, so callers include the boundary run.
    for (std::size_t r = lo; r <= hi; ++r) {
        if (m_runs[r].format == m_runs[write - 1].format)
            continue;
        m_runs[write++] = m_runs[r];
    }
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(write),
                 m_runs.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
}

void MemoryDocument::erase(int start, int end)
{
    if (start >= end)
        return;
    const int removed = end - start;

    // Splitting first puts both ends on run boundaries, so whole runs [i, j) can be dropped and
    // later starts shifted down; the run now at i may equal the one before it.
    const std::size_t i = splitRunAt(start);
    const std::size_t j = splitRunAt(end);
    m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(i), m_runs.begin() + static_cast<std::ptrdiff_t>(j));
    for (std::size_t r = i; r < m_runs.size(); ++r)
        m_runs[r].start -= removed;
    mergeRuns(i, i);

    // Breaks inside the range merge paragraphs. From the middle of a paragraph, the merged one
    // keeps the first paragraph's format; from a paragraph's start, the paragraphs deleted whole
    // go and the one holding the end keeps its own.
    std::size_t first = paragraphIndexAt(start);
    // With paragraphs at 0, 5 and 10, erasing [5, 12) makes paragraph 1 take paragraph 2's format
    // and drops paragraph 2; erasing [3, 5) instead merges paragraph 1 into 0.
    if (m_paragraphs[first].start == start) {
        const std::size_t last = paragraphIndexAt(end);
        if (last > first) {
            m_paragraphs[first].format = m_paragraphs[last].format;
            m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                               m_paragraphs.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        }
    } else {
        const std::size_t last = paragraphIndexAt(end);
        m_paragraphs.erase(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(first) + 1,
                           m_paragraphs.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    }
    for (std::size_t p = first + 1; p < m_paragraphs.size(); ++p)
        m_paragraphs[p].start -= removed;

    m_text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(removed));
    // An emptied text leaves no run, so the next insert starts a fresh run in the default format.
    if (m_text.empty())
        m_runs.clear();
}

void MemoryDocument::insert(int at, const std::string &text)
{
    if (text.empty())
        return;
    const int added = static_cast<int>(text.size());

    // The new characters take the format of the one before them, so they extend its run.
    if (m_runs.empty()) {
        m_runs.push_back({0, m_defaultFormat});
    } else {
        // At offset 0 the first character's run is extended, so text put in front takes that
        // character's format; only runs after r move.
        const std::size_t r = runIndexAt(at > 0 ? at - 1 : 0);
        for (std::size_t k = r + 1; k < m_runs.size(); ++k)
            m_runs[k].start += added;
    }

    const std::size_t p = paragraphIndexAt(at);
    for (std::size_t k = p + 1; k < m_paragraphs.size(); ++k)
        m_paragraphs[k].start += added;
    std::vector<Paragraph> created;
    // Expects every CR followed by its LF, as replaceSelection gives: each new paragraph starts
    // after the LF at at + pos + 2 and copies p's format, so "x\r\ny" inserted at 4 adds a
    // paragraph at 7. These are added after the shift, so they are not shifted again.
    for (std::size_t pos = text.find('\r'); pos != std::string::npos; pos = text.find('\r', pos + 2))
        created.push_back({at + static_cast<int>(pos) + 2, m_paragraphs[p].format});
    m_paragraphs.insert(m_paragraphs.begin() + static_cast<std::ptrdiff_t>(p) + 1, created.begin(), created.end());

    m_text.insert(static_cast<std::size_t>(at), text);
}

void MemoryDocument::replaceSelection(std::string_view text)
{
    const std::string normalised = (text.find_first_of("\r\n") == std::string_view::npos)
                                       ? std::string(text)
                                       : normaliseBreaks(text);
    erase(m_selStart, m_selStart + m_selLength);
    // m_selStart is still the insertion point after the erase, since erasing shifts only what
    // follows it.
    insert(m_selStart, normalised);
    m_selStart += static_cast<int>(normalised.size());
    m_selLength = 0;
}

SelectionFormat MemoryDocument::selectionFormat() const
{
    SelectionFormat result;
    if (m_runs.empty()) {
        result.format = m_defaultFormat;
        return result;
    }
    if (m_selLength == 0) {
        result.format = formatAt(m_selStart < length() ? m_selStart : length() - 1);
        return result;
    }
    const int end = m_selStart + m_selLength;
    // Each later run starting before the selection end is compared with the first run's format,
    // attribute by attribute; the first run's values are reported.
    std::size_t r = runIndexAt(m_selStart);
    const CharFormat &first = m_runs[r].format;
    result.format = first;
    for (++r; r < m_runs.size() && m_runs[r].start < end; ++r) {
        const CharFormat &f = m_runs[r].format;
        result.boldUniform = result.boldUniform && f.style.bold == first.style.bold;
        result.italicUniform = result.italicUniform && f.style.italic == first.style.italic;
        result.underlineUniform = result.underlineUniform && f.style.underline == first.style.underline;
        result.sizeUniform = result.sizeUniform && f.size == first.size;
        result.colorUniform = result.colorUniform && f.color == first.color;
    }
    return result;
}

template <class Change>
void MemoryDocument::changeFormat(Change change)
{
    if (m_selLength == 0)
        return;
    // Splitting at both ends gives the selection runs [i, j) of its own; merging over [i, j]
    // rejoins them with each other and with the runs just before and after.
    const std::size_t i = splitRunAt(m_selStart);
    const std::size_t j = splitRunAt(m_selStart + m_selLength);
    for (std::size_t k = i; k < j; ++k)
        change(m_runs[k].format);
    mergeRuns(i, j);
}

void MemoryDocument::setSelectionStyle(CharStyle style)
{
    changeFormat([&](CharFormat &f) { f.style = style; });
}

void MemoryDocument::setSelectionSize(int points)
{
    changeFormat([&](CharFormat &f) { f.size = points; });
}

void MemoryDocument::setSelectionColor(Color color)
{
    changeFormat([&](CharFormat &f) { f.color = color; });
}

ParagraphFormat MemoryDocument::paragraphFormat() const
{
    return m_paragraphs[paragraphIndexAt(m_selStart)].format;
}

template <class Change>
void MemoryDocument::changeParagraphs(Change change)
{
    const std::size_t first = paragraphIndexAt(m_selStart);
    // The last paragraph is the one holding the last selected character, so a selection ending
    // right at a paragraph's start leaves that paragraph alone.
    const std::size_t last = m_selLength > 0 ? paragraphIndexAt(m_selStart + m_selLength - 1) : first;
    for (std::size_t p = first; p <= last; ++p)
        change(m_paragraphs[p].format);
}

void MemoryDocument::setParagraphAlignment(Alignment alignment)
{
    changeParagraphs([&](ParagraphFormat &f) { f.alignment = alignment; });
}

void MemoryDocument::setParagraphNumbering(Numbering numbering)
{
    changeParagraphs([&](ParagraphFormat &f) { f.numbering = numbering; });
}

std::string MemoryDocument::line(int index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const int start = m_paragraphs[index].start;
    // A paragraph before another ends two characters before the next start, dropping its CR LF;
    // the last one runs to the text's end.
    const int end = index + 1 < lineCount() ? m_paragraphs[index + 1].start - 2 : length();
    return m_text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

int MemoryDocument::runEnd(int start, int limit, AttributeMask mask)
{
    limit = std::min(limit, length());
    if (limit - start <= 1 || m_runs.empty())
        return std::max(limit, start);
    std::size_t r = runIndexAt(start);
    const CharFormat first = m_runs[r].format;
    // Runs differing only in unmasked attributes are passed over: with colour unmasked, runs at 0
    // and 5 that differ only in colour give limit, not 5.
    for (++r; r < m_runs.size() && m_runs[r].start < limit; ++r) {
        if (!sameMasked(m_runs[r].format, first, mask))
            return m_runs[r].start;
    }
    return limit;
}

void MemoryDocument::clear()
{
    m_text.clear();
    m_runs.clear();
    m_paragraphs.assign(1, Paragraph{});
    m_selStart = 0;
    m_selLength = 0;
    m_runHint = 0;
}

} // namespace kiv::core
