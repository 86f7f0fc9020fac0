#include "helprichedit.h"

#include "qtextdocumentadapter.h"

#include "core/topic/markupconverter.h"
#include "core/topic/topicrenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace kiv::app {

void followEdit(core::LinkList &links, int position, int removed, int added)
{
    if ((removed <= 0 && added <= 0) || links.empty())
        return;
    removed = std::max(removed, 0);
    added = std::max(added, 0);
    const int removedEnd = position + removed;
    // Where a boundary lands once the removed characters are gone.
    auto afterRemoval = [&](int x) { return x <= position ? x : (x >= removedEnd ? x - removed : position); };

    std::vector<core::Link> kept;
    kept.reserve(links.links().size());
    for (const core::Link &link : links.links()) {
        const int end = link.start + link.length;
        int start = afterRemoval(link.start);
        int newEnd = afterRemoval(end);
        const bool replacesInside =
            removed > 0 && link.start <= position && removedEnd <= end && removed < link.length;
        if (replacesInside) {
            newEnd += added;
        } else {
            if (position <= start)
                start += added;
            if (position < newEnd)
                newEnd += added;
        }
        if (newEnd > start)
            kept.push_back(core::Link{start, newEnd - start, link.target});
    }
    links.clear();
    for (core::Link &link : kept)
        links.add(link.start, link.length, std::move(link.target));
}

// ---- The formatting bar's view: the adapter, with the widget's selection ----

class HelpRichEdit::SelectionRichText : public core::RichText {
public:
    explicit SelectionRichText(HelpRichEdit *edit) : m_edit(edit), m_adapter(edit->document()) {}

    std::string text() const override { return m_adapter.text(); }
    int length() const override { return m_adapter.length(); }

    void setSelection(int start, int length) override
    {
        m_adapter.setSelection(start, length);
        push();
    }
    int selectionStart() const override
    {
        pull();
        return m_adapter.selectionStart();
    }
    int selectionLength() const override
    {
        pull();
        return m_adapter.selectionLength();
    }

    void replaceSelection(std::string_view text) override
    {
        pull();
        m_adapter.replaceSelection(text);
        push();
    }

    core::SelectionFormat selectionFormat() const override
    {
        pull();
        return m_adapter.selectionFormat();
    }
    void setSelectionStyle(core::CharStyle style) override
    {
        pull();
        m_adapter.setSelectionStyle(style);
    }
    void setSelectionSize(int points) override
    {
        pull();
        m_adapter.setSelectionSize(points);
    }
    void setSelectionColor(core::Color color) override
    {
        pull();
        m_adapter.setSelectionColor(color);
    }

    core::ParagraphFormat paragraphFormat() const override
    {
        pull();
        return m_adapter.paragraphFormat();
    }
    void setParagraphAlignment(core::Alignment alignment) override
    {
        pull();
        m_adapter.setParagraphAlignment(alignment);
    }
    void setParagraphNumbering(core::Numbering numbering) override
    {
        pull();
        m_adapter.setParagraphNumbering(numbering);
    }

    int lineCount() const override { return m_adapter.lineCount(); }
    std::string line(int index) const override { return m_adapter.line(index); }

    void clear() override
    {
        m_adapter.clear();
        push();
    }

private:
    void pull() const
    {
        m_adapter.flush();
        const QTextCursor c = m_edit->textCursor();
        const int start = m_adapter.toOffset(c.selectionStart());
        m_adapter.setSelection(start, m_adapter.toOffset(c.selectionEnd()) - start);
    }
    void push()
    {
        m_adapter.flush();
        QTextCursor c = m_edit->textCursor();
        c.setPosition(m_adapter.toPosition(m_adapter.selectionStart()));
        c.setPosition(m_adapter.toPosition(m_adapter.selectionStart() + m_adapter.selectionLength()),
                      QTextCursor::KeepAnchor);
        m_edit->setTextCursor(c);
    }

    HelpRichEdit *m_edit;
    mutable QTextDocumentAdapter m_adapter;
};

// ---- The widget ----

HelpRichEdit::HelpRichEdit(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    viewport()->setMouseTracking(true);
    connect(document(), &QTextDocument::contentsChange, this, &HelpRichEdit::onContentsChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { m_typingStyleSwitched = false; });
    m_richText = std::make_unique<SelectionRichText>(this);
}

HelpRichEdit::~HelpRichEdit() = default;

core::RichText &HelpRichEdit::richText()
{
    return *m_richText;
}

int HelpRichEdit::offsetOf(int position) const
{
    return position + document()->findBlock(position).blockNumber();
}

int HelpRichEdit::positionOf(int offset) const
{
    // A block's offset is its position plus one for every break before it.
    const QTextDocument *doc = document();
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= offset)
            low = mid;
        else
            high = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    return block.position() + std::clamp(offset - block.position() - low, 0, block.length() - 1);
}

int HelpRichEdit::textLength() const
{
    const QTextDocument *doc = document();
    return doc->characterCount() - 1 + doc->blockCount() - 1;
}

void HelpRichEdit::render(std::string_view markup, const core::CharFormat &baseFont,
                          const core::TopicRequestProc &request)
{
    const bool wasTracking = m_tracking;
    setTracking(false);
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    QTextDocument *doc = document();
    // Showing an entry is no step the user could undo; switching the stack off also empties it.
    doc->setUndoRedoEnabled(false);
    {
        // Only a cleared document lets go of the formats of the previous entry (every bullet
        // list brings its own), so that switching entries does not grow the document. The
        // layout stays quiet meanwhile: an empty document would drop the scroll bar and the new
        // text would be laid out twice, once at each width.
        const QSignalBlocker quiet(doc->documentLayout());
        doc->clear();
    }
    {
        QTextCursor block(doc);
        block.beginEditBlock();
        QTextDocumentAdapter adapter(doc);
        core::renderTopic(markup, baseFont, adapter, &m_links, request);
        adapter.flush();
        block.endEditBlock();
    }
    doc->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(doc));
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    setUpdatesEnabled(updates);
    setTracking(wasTracking);
}

std::string HelpRichEdit::toMarkup(int baseSize) const
{
    return toMarkup(document(), baseSize);
}

std::string HelpRichEdit::toMarkup(QTextDocument *doc, int baseSize) const
{
    QTextDocumentAdapter adapter(doc);
    return core::richTextToMarkup(adapter, baseSize, &m_links);
}

// ---- Following edits ----

void HelpRichEdit::setTracking(bool on)
{
    if (on && !m_tracking)
        resetShadow();
    m_tracking = on;
    if (!on)
        m_shadow.clear();
}

void HelpRichEdit::resetShadow()
{
    m_shadow = document()->toRawText();
    m_shadow.append(QChar::ParagraphSeparator);
}

QString HelpRichEdit::charactersAt(int position, int count) const
{
    // The final separator cannot be selected; it is always a separator.
    const int last = document()->characterCount() - 1;
    const int end = std::min(position + count, last);
    QString out;
    if (end > position) {
        QTextCursor c(document());
        c.setPosition(position);
        c.setPosition(end, QTextCursor::KeepAnchor);
        out = c.selectedText();
    }
    for (int i = std::max(end, position); i < position + count; ++i)
        out.append(QChar::ParagraphSeparator);
    return out;
}

void HelpRichEdit::onContentsChange(int position, int removed, int added)
{
    if (!m_tracking)
        return;
    const QString was = m_shadow.mid(position, removed);
    const QString now = charactersAt(position, added);
    m_shadow.replace(position, removed, now);
    if (was.size() != removed || m_shadow.size() != document()->characterCount()) {
        // The report does not fit what was shown; the links cannot be followed exactly, but
        // the edit is still an edit.
        resetShadow();
        emit edited();
        return;
    }
    // Qt reports whole ranges for format changes and merges the changes of an edit block;
    // what differs between the old and new characters is the real edit.
    qsizetype head = 0;
    while (head < was.size() && head < now.size() && was[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < was.size() - head && tail < now.size() - head
           && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const QStringView gone = QStringView(was).mid(head, was.size() - head - tail);
    const QStringView come = QStringView(now).mid(head, now.size() - head - tail);
    if (gone.isEmpty() && come.isEmpty())
        return; // formatting only
    const int at = position + static_cast<int>(head);
    // Offsets count a break twice.
    auto offsetLength = [](QStringView s) { return static_cast<int>(s.size() + s.count(QChar::ParagraphSeparator)); };
    followEdit(m_links, offsetOf(at), offsetLength(gone), offsetLength(come));
    emit edited();
}

// ---- Links under the mouse ----

std::string HelpRichEdit::linkAt(const QPoint &point) const
{
    if (m_links.empty() || !viewport()->rect().contains(point))
        return {};
    const QPoint inDocument = point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    if (position < 0)
        return {};
    return m_links.targetAt(offsetOf(position));
}

void HelpRichEdit::updateHover(const QPoint &point)
{
    const std::string before = std::exchange(m_hoverLink, std::string());
    if (point.x() >= 0 && point.y() >= 0)
        m_hoverLink = linkAt(point);
    if (m_hoverLink != before && m_onLinkHover)
        m_onLinkHover(this, m_hoverLink);
    refreshPointer();
}

void HelpRichEdit::refreshPointer()
{
    if (!m_hoverLink.empty())
        viewport()->setCursor(Qt::PointingHandCursor);
    else if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextEditable))
        viewport()->setCursor(Qt::IBeamCursor);
    else
        viewport()->setCursor(Qt::ArrowCursor);
}

void HelpRichEdit::mouseMoveEvent(QMouseEvent *event)
{
    QTextEdit::mouseMoveEvent(event);
    updateHover(event->position().toPoint());
}

void HelpRichEdit::mousePressEvent(QMouseEvent *event)
{
    m_pressedLink.clear();
    if (event->button() == Qt::LeftButton) {
        updateHover(event->position().toPoint());
        if (!m_hoverLink.empty() && m_onLinkClick) {
            // A click on a link follows it; the caret stays and no selection starts.
            m_pressedLink = m_hoverLink;
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

void HelpRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !m_pressedLink.empty()) {
        const std::string target = std::exchange(m_pressedLink, std::string());
        updateHover(event->position().toPoint());
        event->accept();
        // Letting go elsewhere cancels the click.
        if (m_hoverLink == target && m_onLinkClick)
            m_onLinkClick(this, target);
        return;
    }
    QTextEdit::mouseReleaseEvent(event);
}

void HelpRichEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click already followed the link; the second must neither follow it again nor
    // select a word of it.
    if (event->button() == Qt::LeftButton && m_onLinkClick && !linkAt(event->position().toPoint()).empty()) {
        event->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(event);
}

bool HelpRichEdit::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        if (!m_hoverLink.empty()) {
            m_hoverLink.clear();
            if (m_onLinkHover)
                m_onLinkHover(this, m_hoverLink);
        }
        refreshPointer();
    }
    return QTextEdit::viewportEvent(event);
}

// ---- Typing ----

bool HelpRichEdit::typingJoinsLink(int offset, int removed) const
{
    for (const core::Link &link : m_links.links()) {
        const int end = link.start + link.length;
        if (removed > 0 ? (link.start <= offset && offset + removed <= end && removed < link.length)
                        : (link.start < offset && offset < end))
            return true;
    }
    return false;
}

void HelpRichEdit::keyPressEvent(QKeyEvent *event)
{
    // Linux has no global Insert state: the key toggles this widget's overwrite mode.
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        setOverwriteMode(!overwriteMode());
        event->accept();
        return;
    }
    if (const std::optional<StyleSwitch> style = styleKey(event)) {
        m_onStyleSwitch(*style);
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool typing = !isReadOnly() && !typed.isEmpty() && typed.front().isPrint();
    if (!typing) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const bool overtype = overwriteMode() && !cursor.hasSelection() && !cursor.atBlockEnd();
    if (!cursor.hasSelection()) {
        const int offset = offsetOf(cursor.position());
        if (typingJoinsLink(offset, overtype ? 1 : 0)) {
            // Overtyping a link's first character: the new one takes the look of the link, not
            // of the character before it.
            if (overtype && m_links.targetAt(offset - 1) != m_links.targetAt(offset)) {
                QTextCursor next(document());
                next.setPosition(cursor.position() + 2);
                if (next.block() == cursor.block()) {
                    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                    cursor.insertText(typed, next.charFormat());
                    setTextCursor(cursor);
                    ensureCursorVisible();
                    event->accept();
                    return;
                }
            }
        } else if (currentCharFormat().fontUnderline() && !m_links.targetAt(offset - 1).empty()
                   && !m_typingStyleSwitched) {
            // Typed right after a link, the text is no part of it and must not look like one.
            QTextCharFormat plain;
            plain.setFontUnderline(false);
            plain.setForeground(m_textColor);
            mergeCurrentCharFormat(plain);
        }
    }
    if (overtype) {
        // Qt overtypes by deleting and then inserting; one edit block makes it one change.
        cursor.beginEditBlock();
        QTextEdit::keyPressEvent(event);
        cursor.endEditBlock();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

std::optional<StyleSwitch> HelpRichEdit::styleKey(const QKeyEvent *event) const
{
    if (isReadOnly() || !m_onStyleSwitch || event->modifiers() != Qt::ControlModifier)
        return std::nullopt;
    switch (event->key()) {
    case Qt::Key_B:
        return StyleSwitch::Bold;
    case Qt::Key_I:
        return StyleSwitch::Italic;
    // No Strg+U: in a book's text underline is what a link looks like, and an underline
    // without a link cannot be stored, so it would vanish with the next save.
    default:
        return std::nullopt;
    }
}

bool HelpRichEdit::event(QEvent *event)
{
    // The style keys belong to the text while it has the focus, whatever else claims them.
    if (event->type() == QEvent::ShortcutOverride && styleKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void HelpRichEdit::contextMenuEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!isReadOnly() && m_onStyleSwitch) {
        menu->addSeparator();
        const QTextCharFormat format = currentCharFormat();
        const struct {
            QString caption;
            StyleSwitch style;
            bool on;
        } items[] = {
            {QStringLiteral("Fett\tStrg+B"), StyleSwitch::Bold, format.fontWeight() > QFont::Medium},
            {QStringLiteral("Kursiv\tStrg+I"), StyleSwitch::Italic, format.fontItalic()},
        };
        for (const auto &item : items) {
            QAction *action = menu->addAction(item.caption);
            action->setCheckable(true);
            action->setChecked(item.on);
            const StyleSwitch style = item.style;
            connect(action, &QAction::triggered, this, [this, style] {
                if (m_onStyleSwitch)
                    m_onStyleSwitch(style);
            });
        }
    }
    menu->exec(event->globalPos());
}

// Only what the panel's own tools can make survives a later save, so pasted and dropped text
// comes in plain, in the format at the caret.
bool HelpRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void HelpRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (source->hasText())
        insertPlainText(source->text());
}

} // namespace kiv::app
