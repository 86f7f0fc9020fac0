#include "qtextdocumentadapter.h"

#include "qtcodec.h"

#include <QTextBlock>
#include <QTextList>

#include <algorithm>
#include <cstdint>

namespace kiv::app {
namespace {

using core::Alignment;
using core::CharFormat;
using core::Numbering;

// One byte per UTF-16 unit, so that offsets stay in step with Qt positions even for
// characters that Windows-1252 lacks.
std::string toCp1252Units(const QString &text)
{
    std::string out = toCp1252(text);
    if (out.size() == static_cast<std::size_t>(text.size()))
        return out;
    out.clear();
    for (QChar c : text)
        out += c.isSurrogate() ? '?' : toCp1252(QString(c)).front();
    return out;
}

// CR LF, a lone CR and a lone LF each become one paragraph break.
std::string normaliseBreaks(std::string_view text)
{
    if (text.find_first_of("\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Appends Windows-1252 text, one QChar a byte.
void appendQtText(QString &out, std::string_view cp1252)
{
    static const std::u16string table = [] {
        std::string all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[static_cast<std::size_t>(i)] = static_cast<char>(i);
        return core::cp1252ToUtf16(all);
    }();
    const qsizetype at = out.size();
    out.resize(at + static_cast<qsizetype>(cp1252.size()));
    QChar *data = out.data() + at;
    for (char c : cp1252)
        *data++ = QChar(table[static_cast<unsigned char>(c)]);
}

// A normalised text with its breaks as Qt's paragraph separators.
QString toQtText(std::string_view normalised)
{
    QString out;
    out.reserve(static_cast<qsizetype>(normalised.size()));
    for (std::size_t from = 0; from <= normalised.size();) {
        const std::size_t cr = std::min(normalised.find('\r', from), normalised.size());
        appendQtText(out, normalised.substr(from, cr - from));
        if (cr == normalised.size())
            break;
        out += QChar::ParagraphSeparator;
        from = cr + 2;
    }
    return out;
}

QTextCharFormat toQt(const CharFormat &f)
{
    QTextCharFormat q;
    q.setFontWeight(f.style.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f.style.italic);
    q.setFontUnderline(f.style.underline);
    q.setFontPointSize(f.size);
    q.setForeground(QColor(f.color.red, f.color.green, f.color.blue));
    return q;
}

Qt::Alignment toQt(Alignment a)
{
    switch (a) {
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

// Justified and unset count as left, the only other alignment a topic knows.
Alignment alignmentOf(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return Alignment::Center;
    return (a & Qt::AlignRight) ? Alignment::Right : Alignment::Left;
}

} // namespace

QTextDocumentAdapter::QTextDocumentAdapter(QTextDocument *document) : m_document(document), m_cursor(document)
{
    m_contentsChanged = QObject::connect(document, &QTextDocument::contentsChange, [this](int, int, int) { changed(); });
}

QTextDocumentAdapter::~QTextDocumentAdapter()
{
    QObject::disconnect(m_contentsChanged);
    if (m_document)
        flush();
}

// ---- Offsets ----

int QTextDocumentAdapter::committedLength() const
{
    // Every block but the last ends with a break that the interface counts twice. Qt walks its
    // tree for the character count, so the adapter keeps the figure while nothing changes.
    if (m_lengthRevision != m_revision) {
        m_length = m_document->characterCount() - 1 + m_document->blockCount() - 1;
        m_lengthRevision = m_revision;
    }
    return m_length;
}

int QTextDocumentAdapter::length() const
{
    return committedLength() + static_cast<int>(m_pending.size());
}

QTextDocumentAdapter::BlockSpan QTextDocumentAdapter::blockAtOffset(int offset) const
{
    // A block's offset is its Qt position plus one for every break before it.
    auto covers = [&](const BlockSpan &b) {
        const int start = b.position + b.number;
        return b.number >= 0 && start <= offset && offset <= start + b.textLength + 1;
    };
    auto spanOf = [](const QTextBlock &block) {
        return BlockSpan{block.blockNumber(), block.position(), block.length() - 1};
    };
    if (m_blockHintRevision == m_revision) {
        if (covers(m_blockHint))
            return m_blockHint;
        const QTextBlock next = m_document->findBlockByNumber(m_blockHint.number + 1);
        if (next.isValid()) {
            const BlockSpan span = spanOf(next);
            if (covers(span)) {
                m_blockHint = span;
                return span;
            }
        }
    }
    int low = 0;
    int high = m_document->blockCount() - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (m_document->findBlockByNumber(mid).position() + mid <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    m_blockHint = spanOf(m_document->findBlockByNumber(low));
    m_blockHintRevision = m_revision;
    return m_blockHint;
}

int QTextDocumentAdapter::toPosition(int offset) const
{
    const int committed = committedLength();
    offset = std::clamp(offset, 0, committed);
    if (offset == committed)
        return m_document->characterCount() - 1;
    const BlockSpan b = blockAtOffset(offset);
    // Between CR and LF counts as the CR: the end of the block.
    return b.position + std::min(offset - b.position - b.number, b.textLength);
}

int QTextDocumentAdapter::toOffset(int position) const
{
    return position + m_document->findBlock(position).blockNumber();
}

int QTextDocumentAdapter::snap(int offset) const
{
    const int committed = committedLength();
    offset = std::clamp(offset, 0, length());
    if (offset > committed) {
        const std::size_t i = static_cast<std::size_t>(offset - committed);
        if (i < m_pending.size() && m_pending[i - 1] == '\r' && m_pending[i] == '\n')
            --offset;
        return offset;
    }
    if (offset == committed)
        return offset;
    const BlockSpan b = blockAtOffset(offset);
    const int column = offset - b.position - b.number;
    return column > b.textLength ? offset - 1 : offset;
}

// ---- Selection and text ----

void QTextDocumentAdapter::setSelection(int start, int length)
{
    const std::int64_t end = static_cast<std::int64_t>(start) + std::max(length, 0);
    m_selStart = snap(start);
    const int selEnd = snap(static_cast<int>(std::min<std::int64_t>(end, this->length())));
    m_selLength = std::max(0, selEnd - m_selStart);
    // Held-back text stays held back only while the caller works at the end; once it looks
    // elsewhere (a finished rendering puts the caret at 0), the document gets it.
    if (!m_pendingRuns.empty() && m_selStart < committedLength() + static_cast<int>(m_pendingRuns.back().start))
        flush();
}

// Whether the selection is exactly the last run held back.
bool QTextDocumentAdapter::selectionIsPending() const
{
    return !m_pendingRuns.empty() && m_selLength > 0
           && m_selStart == committedLength() + static_cast<int>(m_pendingRuns.back().start)
           && m_selStart + m_selLength == length();
}

// Whether text is held back and the caret sits after it.
bool QTextDocumentAdapter::selectionAtPendingEnd() const
{
    return !m_pending.empty() && m_selLength == 0 && m_selStart == length();
}

std::string QTextDocumentAdapter::text() const
{
    const_cast<QTextDocumentAdapter *>(this)->flush();
    std::string out;
    out.reserve(static_cast<std::size_t>(length()));
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block != m_document->begin())
            out += "\r\n";
        out += toCp1252Units(block.text());
    }
    return out;
}

int QTextDocumentAdapter::lineCount() const
{
    const_cast<QTextDocumentAdapter *>(this)->flush();
    return m_document->blockCount();
}

std::string QTextDocumentAdapter::line(int index) const
{
    const_cast<QTextDocumentAdapter *>(this)->flush();
    const QTextBlock block = m_document->findBlockByNumber(index);
    return block.isValid() ? toCp1252Units(block.text()) : std::string();
}

void QTextDocumentAdapter::replaceSelection(std::string_view text)
{
    const std::string normalised = normaliseBreaks(text);
    if (m_selLength == 0 && m_selStart == length()) {
        // Appending: hold the text back until its format is known, and runs of one format
        // until they can be written together.
        if (!normalised.empty()) {
            m_pendingRuns.push_back(PendingRun{m_pending.size(), {}, false, false, false, std::nullopt});
            m_pending += normalised;
        }
        m_selStart = length();
        return;
    }
    flush();
    if (m_selLength > 0) {
        m_cursor.setPosition(toPosition(m_selStart));
        m_cursor.setPosition(toPosition(m_selStart + m_selLength), QTextCursor::KeepAnchor);
        m_cursor.removeSelectedText();
        changed();
    }
    if (!normalised.empty()) {
        const QTextCharFormat format = insertionFormat(m_selStart);
        m_cursor.setPosition(toPosition(m_selStart));
        m_cursor.insertText(toQtText(normalised), format);
        changed();
    }
    m_selStart += static_cast<int>(normalised.size());
    m_selLength = 0;
}

// The format typed text gets at `offset`: that of the character before it, or of the first one
// at the very start. Taken from Qt whole, so that properties the interface does not know (a
// font family) carry over as well.
QTextCharFormat QTextDocumentAdapter::insertionFormat(int offset) const
{
    const int committed = committedLength();
    if (committed == 0)
        return toQt(defaultFormat());
    const int position = toPosition(offset > 0 ? offset - 1 : 0);
    const QTextBlock block = m_document->findBlock(position);
    if (position >= block.position() + block.length() - 1) {
        // A separator: the CR LF, whose format Qt keeps as the next block's.
        if (block.next().isValid())
            return block.next().charFormat();
        return block.charFormat();
    }
    QTextCursor c(m_document);
    c.setPosition(position + 1);
    return c.charFormat();
}

void QTextDocumentAdapter::flush()
{
    if (m_pending.empty() || !m_document)
        return;
    const int length = committedLength() + static_cast<int>(m_pending.size());
    // The cursor stays at the end after an append; moving it would make Qt look at the block's
    // text direction.
    m_cursor.clearSelection();
    if (!m_cursor.atEnd())
        m_cursor.movePosition(QTextCursor::End);

    // Attributes nobody set are those of the character before.
    for (std::size_t i = 0; i < m_pendingRuns.size(); ++i) {
        PendingRun &run = m_pendingRuns[i];
        if (run.styleSet && run.sizeSet && run.colorSet)
            continue;
        const CharFormat previous = i > 0 ? m_pendingRuns[i - 1].format
                                    : committedLength() > 0 ? formatAtPosition(m_document->characterCount() - 2)
                                                            : defaultFormat();
        if (!run.styleSet)
            run.format.style = previous.style;
        if (!run.sizeSet)
            run.format.size = previous.size;
        if (!run.colorSet)
            run.format.color = previous.color;
    }

    // Neighbouring runs of one format go in with one insert. Each break becomes a block with
    // the format it inherits, or with the one the caller gave it right after the break, so
    // that Qt need not change it afterwards.
    QTextBlockFormat blockFormat = m_document->lastBlock().blockFormat();
    QString buffer;
    CharFormat bufferFormat;
    auto writeBuffer = [&] {
        if (!buffer.isEmpty())
            m_cursor.insertText(buffer, qtFormat(bufferFormat));
        buffer.clear();
    };
    for (const PendingRun &run : m_pendingRuns) {
        if (!buffer.isEmpty() && !(bufferFormat == run.format))
            writeBuffer();
        bufferFormat = run.format;
        const std::size_t end = &run == &m_pendingRuns.back() ? m_pending.size() : (&run + 1)->start;
        bool applied = false;
        std::size_t from = run.start;
        for (std::size_t cr = m_pending.find('\r', from); from < end; cr = m_pending.find('\r', from)) {
            const std::size_t stop = (cr == std::string::npos || cr >= end) ? end : cr;
            appendQtText(buffer, std::string_view(m_pending).substr(from, stop - from));
            if (stop == end)
                break;
            writeBuffer();
            QTextBlockFormat next = blockFormat;
            if (stop + 2 == end && run.paragraphAfter) {
                next.setAlignment(toQt(run.paragraphAfter->alignment));
                if (run.paragraphAfter->numbering == Numbering::None)
                    next.setObjectIndex(-1);
                applied = true;
            }
            m_cursor.insertBlock(next, qtFormat(run.format));
            blockFormat = next;
            from = stop + 2;
        }
        if (run.paragraphAfter) {
            writeBuffer();
            const QTextBlock last = m_document->lastBlock();
            if (!applied || (run.paragraphAfter->numbering == Numbering::Bullet && !last.textList())) {
                applyParagraph(last, *run.paragraphAfter);
                blockFormat = m_document->lastBlock().blockFormat();
            }
        }
    }
    writeBuffer();
    m_pending.clear();
    m_pendingRuns.clear();
    changed();
    m_length = length;
    m_lengthRevision = m_revision;
}

const QTextCharFormat &QTextDocumentAdapter::qtFormat(const CharFormat &format)
{
    for (const auto &[known, qt] : m_formats) {
        if (known == format)
            return qt;
    }
    if (m_formats.size() >= 32)
        m_formats.clear();
    m_formats.emplace_back(format, toQt(format));
    return m_formats.back().second;
}

void QTextDocumentAdapter::clear()
{
    m_pending.clear();
    m_pendingRuns.clear();
    m_cursor.select(QTextCursor::Document);
    m_cursor.removeSelectedText();
    const QTextBlock first = m_document->begin();
    if (QTextList *list = first.textList())
        list->remove(first);
    m_cursor.setBlockFormat(QTextBlockFormat());
    m_cursor.setBlockCharFormat(QTextCharFormat());
    m_selStart = m_selLength = 0;
    changed();
}

// ---- Character formats ----

CharFormat QTextDocumentAdapter::defaultFormat() const
{
    const QFont font = m_document->defaultFont();
    CharFormat f;
    f.style = core::CharStyle{font.bold(), font.italic(), font.underline()};
    f.size = font.pointSize() > 0 ? font.pointSize() : 10;
    f.color = core::kBlack;
    return f;
}

CharFormat QTextDocumentAdapter::toCore(const QTextCharFormat &q) const
{
    return toCore(q, defaultFormat());
}

// `base` stands for what the format leaves to the document's default font.
CharFormat QTextDocumentAdapter::toCore(const QTextCharFormat &q, const CharFormat &base) const
{
    CharFormat f;
    f.style.bold = q.hasProperty(QTextFormat::FontWeight) ? q.fontWeight() > QFont::Medium : base.style.bold;
    f.style.italic = q.hasProperty(QTextFormat::FontItalic) ? q.fontItalic() : base.style.italic;
    f.style.underline = q.fontUnderline();
    f.size = q.hasProperty(QTextFormat::FontPointSize) ? qRound(q.fontPointSize()) : base.size;
    if (q.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor c = q.foreground().color();
        f.color = core::Color{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                              static_cast<std::uint8_t>(c.blue())};
    }
    return f;
}

// The character formats of one block, merged where equal; kept for the block read last, since
// the converter reads a paragraph run by run.
const std::vector<QTextDocumentAdapter::Fragment> &QTextDocumentAdapter::fragmentsOf(int blockNumber) const
{
    if (m_fragmentsBlock == blockNumber && m_fragmentsRevision == m_revision)
        return m_fragments;
    m_fragments.clear();
    const QTextBlock block = m_document->findBlockByNumber(blockNumber);
    const CharFormat base = defaultFormat();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const CharFormat f = toCore(fragment.charFormat(), base);
        const int start = fragment.position();
        const int end = start + fragment.length();
        if (!m_fragments.empty() && m_fragments.back().end == start && m_fragments.back().format == f)
            m_fragments.back().end = end;
        else
            m_fragments.push_back({start, end, f});
    }
    m_fragmentsBlock = blockNumber;
    m_fragmentsRevision = m_revision;
    return m_fragments;
}

// The format of the character at a Qt position; a block's separator is the CR LF of the
// interface, whose format Qt keeps as the next block's character format.
CharFormat QTextDocumentAdapter::formatAtPosition(int position) const
{
    const QTextBlock block = m_document->findBlock(position);
    const int textEnd = block.position() + block.length() - 1;
    if (position >= textEnd) {
        const QTextBlock next = block.next();
        if (next.isValid())
            return toCore(next.charFormat());
        if (position > 0)
            return formatAtPosition(position - 1);
        return toCore(block.charFormat());
    }
    const std::vector<Fragment> &fragments = fragmentsOf(block.blockNumber());
    auto it = std::upper_bound(fragments.begin(), fragments.end(), position,
                               [](int p, const Fragment &f) { return p < f.start; });
    return it == fragments.begin() ? toCore(block.charFormat()) : std::prev(it)->format;
}

core::SelectionFormat QTextDocumentAdapter::selectionFormat() const
{
    const_cast<QTextDocumentAdapter *>(this)->flush();
    core::SelectionFormat result;
    if (committedLength() == 0) {
        result.format = defaultFormat();
        return result;
    }
    if (m_selLength == 0) {
        const int at = m_selStart < committedLength() ? m_selStart : committedLength() - 1;
        result.format = formatAtPosition(toPosition(at));
        return result;
    }
    const int start = toPosition(m_selStart);
    const int end = toPosition(m_selStart + m_selLength);
    bool first = true;
    auto take = [&](const CharFormat &f) {
        if (first) {
            result.format = f;
            first = false;
            return;
        }
        const CharFormat &r = result.format;
        result.boldUniform = result.boldUniform && f.style.bold == r.style.bold;
        result.italicUniform = result.italicUniform && f.style.italic == r.style.italic;
        result.underlineUniform = result.underlineUniform && f.style.underline == r.style.underline;
        result.sizeUniform = result.sizeUniform && f.size == r.size;
        result.colorUniform = result.colorUniform && f.color == r.color;
    };
    // Within one paragraph (what the converter asks) the cached block and its fragments answer.
    const BlockSpan span = blockAtOffset(m_selStart);
    if (start >= span.position && end <= span.position + span.textLength) {
        const std::vector<Fragment> &fragments = fragmentsOf(span.number);
        auto it = std::upper_bound(fragments.begin(), fragments.end(), start,
                                   [](int p, const Fragment &f) { return p < f.start; });
        if (it != fragments.begin())
            --it;
        for (; it != fragments.end() && it->start < end; ++it) {
            if (it->end > start)
                take(it->format);
        }
        return result;
    }
    for (QTextBlock block = m_document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const std::vector<Fragment> &fragments = fragmentsOf(block.blockNumber());
        auto it = std::upper_bound(fragments.begin(), fragments.end(), start,
                                   [](int p, const Fragment &f) { return p < f.start; });
        if (it != fragments.begin())
            --it;
        for (; it != fragments.end() && it->start < end; ++it) {
            if (it->end > start)
                take(it->format);
        }
        const int separator = block.position() + block.length() - 1;
        if (separator < end && block.next().isValid())
            take(toCore(block.next().charFormat()));
    }
    return result;
}

int QTextDocumentAdapter::runEnd(int start, int limit, core::AttributeMask mask)
{
    flush();
    limit = std::min(limit, committedLength());
    if (limit - start <= 1)
        return std::max(limit, start);
    const BlockSpan span = blockAtOffset(start);
    const int blockStart = span.position + span.number; // offset of the block's first character
    const int textEnd = blockStart + span.textLength;   // offset of its break, or of the text's end
    if (start < blockStart || start >= textEnd || limit > textEnd)
        return RichText::runEnd(start, limit, mask); // a run across paragraphs: rare, probe
    const int from = span.position + (start - blockStart);
    const int to = span.position + (limit - blockStart);
    const std::vector<Fragment> &fragments = fragmentsOf(span.number);
    auto it = std::upper_bound(fragments.begin(), fragments.end(), from,
                               [](int p, const Fragment &f) { return p < f.start; });
    if (it == fragments.begin() || std::prev(it)->end <= from)
        return RichText::runEnd(start, limit, mask);
    --it;
    const CharFormat first = it->format;
    for (++it; it != fragments.end() && it->start < to; ++it) {
        if (!core::sameMasked(it->format, first, mask))
            return blockStart + (it->start - span.position);
    }
    return limit;
}

void QTextDocumentAdapter::setSelectionStyle(core::CharStyle style)
{
    if (m_selLength == 0)
        return;
    if (selectionIsPending()) {
        m_pendingRuns.back().format.style = style;
        m_pendingRuns.back().styleSet = true;
        return;
    }
    flush();
    QTextCharFormat q;
    q.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(style.italic);
    q.setFontUnderline(style.underline);
    m_cursor.setPosition(toPosition(m_selStart));
    m_cursor.setPosition(toPosition(m_selStart + m_selLength), QTextCursor::KeepAnchor);
    m_cursor.mergeCharFormat(q);
    changed();
}

void QTextDocumentAdapter::setSelectionSize(int points)
{
    if (m_selLength == 0)
        return;
    if (selectionIsPending()) {
        m_pendingRuns.back().format.size = points;
        m_pendingRuns.back().sizeSet = true;
        return;
    }
    flush();
    QTextCharFormat q;
    q.setFontPointSize(points);
    m_cursor.setPosition(toPosition(m_selStart));
    m_cursor.setPosition(toPosition(m_selStart + m_selLength), QTextCursor::KeepAnchor);
    m_cursor.mergeCharFormat(q);
    changed();
}

void QTextDocumentAdapter::setSelectionColor(core::Color color)
{
    if (m_selLength == 0)
        return;
    if (selectionIsPending()) {
        m_pendingRuns.back().format.color = color;
        m_pendingRuns.back().colorSet = true;
        return;
    }
    flush();
    QTextCharFormat q;
    q.setForeground(QColor(color.red, color.green, color.blue));
    m_cursor.setPosition(toPosition(m_selStart));
    m_cursor.setPosition(toPosition(m_selStart + m_selLength), QTextCursor::KeepAnchor);
    m_cursor.mergeCharFormat(q);
    changed();
}

// ---- Paragraph formats ----

core::ParagraphFormat QTextDocumentAdapter::paragraphFormat() const
{
    const_cast<QTextDocumentAdapter *>(this)->flush();
    const QTextBlock block = m_document->findBlock(toPosition(m_selStart));
    return core::ParagraphFormat{alignmentOf(block.blockFormat().alignment()),
                                 block.textList() ? Numbering::Bullet : Numbering::None};
}

template <class Visit>
void QTextDocumentAdapter::forSelectedBlocks(Visit visit)
{
    flush();
    const QTextBlock first = m_document->findBlock(toPosition(m_selStart));
    const QTextBlock last =
        m_selLength > 0 ? m_document->findBlock(toPosition(m_selStart + m_selLength - 1)) : first;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        visit(block);
        if (block == last)
            break;
    }
}

// Gives one block an alignment and numbering.
void QTextDocumentAdapter::applyParagraph(const QTextBlock &block, core::ParagraphFormat format)
{
    if (alignmentOf(block.blockFormat().alignment()) != format.alignment) {
        QTextBlockFormat f;
        f.setAlignment(toQt(format.alignment));
        QTextCursor(block).mergeBlockFormat(f);
        changed();
    }
    QTextList *list = block.textList();
    if ((list != nullptr) == (format.numbering == Numbering::Bullet))
        return;
    if (format.numbering == Numbering::Bullet) {
        // Consecutive bullets share one list.
        QTextList *previous = block.previous().isValid() ? block.previous().textList() : nullptr;
        if (previous && previous->format().style() == QTextListFormat::ListDisc)
            previous->add(block);
        else
            QTextCursor(block).createList(QTextListFormat::ListDisc);
    } else {
        // Leaving the list hands its indent to the block; keep the block's own.
        const int indent = block.blockFormat().indent();
        list->remove(block);
        QTextBlockFormat f = block.blockFormat();
        f.setIndent(indent);
        QTextCursor(block).setBlockFormat(f);
    }
    changed();
}

// The format the last paragraph will have once the held-back text is written: a new paragraph
// takes the format of the one it was split from.
core::ParagraphFormat QTextDocumentAdapter::pendingEndParagraph() const
{
    for (auto it = m_pendingRuns.rbegin(); it != m_pendingRuns.rend(); ++it) {
        if (it->paragraphAfter)
            return *it->paragraphAfter;
    }
    const QTextBlock last = m_document->lastBlock();
    return core::ParagraphFormat{alignmentOf(last.blockFormat().alignment()),
                                 last.textList() ? Numbering::Bullet : Numbering::None};
}

void QTextDocumentAdapter::setParagraphAlignment(Alignment alignment)
{
    // The renderer sets the end paragraph's format after every piece; while text is held back,
    // the change waits with it.
    if (selectionAtPendingEnd()) {
        core::ParagraphFormat end = pendingEndParagraph();
        if (end.alignment != alignment) {
            end.alignment = alignment;
            m_pendingRuns.back().paragraphAfter = end;
        }
        return;
    }
    forSelectedBlocks([&](const QTextBlock &block) {
        const Numbering numbering = block.textList() ? Numbering::Bullet : Numbering::None;
        applyParagraph(block, core::ParagraphFormat{alignment, numbering});
    });
}

void QTextDocumentAdapter::setParagraphNumbering(Numbering numbering)
{
    if (selectionAtPendingEnd()) {
        core::ParagraphFormat end = pendingEndParagraph();
        if (end.numbering != numbering) {
            end.numbering = numbering;
            m_pendingRuns.back().paragraphAfter = end;
        }
        return;
    }
    forSelectedBlocks([&](const QTextBlock &block) {
        applyParagraph(block, core::ParagraphFormat{alignmentOf(block.blockFormat().alignment()), numbering});
    });
}

} // namespace kiv::app
