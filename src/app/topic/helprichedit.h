#pragma once

#include "core/topic/formatstate.h"
#include "core/topic/linklist.h"
#include "core/topic/richtext.h"

#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kiv::app {

// Keeps the links in step with one edit: `removed` characters at `position` replaced by `added`
// ones, all counted with paragraph breaks as two. Typing inside a link lengthens it, typing right
// before its first character moves it, typing right after its last leaves it alone; text that
// replaces characters of a link, some of which remain, becomes part of it (so overtyping keeps a
// link over the same characters). A link whose characters are all removed is dropped.
void followEdit(core::LinkList &links, int position, int removed, int added);

// The character styles the user switches with Strg+B, Strg+I and Strg+U.
enum class StyleSwitch { Bold, Italic };

// The text part of the topic panel: a rich-text widget that owns the links of the shown text,
// keeps them in step with every edit, and follows and reports the link under the mouse.
class HelpRichEdit : public QTextEdit {
    Q_OBJECT

public:
    using LinkCallback = std::function<void(HelpRichEdit *sender, const std::string &target)>;

    explicit HelpRichEdit(QWidget *parent = nullptr);
    ~HelpRichEdit() override;

    core::LinkList &links() { return m_links; }
    const core::LinkList &links() const { return m_links; }
    const std::string &hoverLink() const { return m_hoverLink; }

    // A left click on a link is swallowed and reported here, in every mode, when this is set.
    void setOnLinkClick(LinkCallback callback) { m_onLinkClick = std::move(callback); }
    // Called whenever the link under the mouse changes, with "" when it leaves a link.
    void setOnLinkHover(LinkCallback callback) { m_onLinkHover = std::move(callback); }
    // Strg+B, Strg+I, Strg+U and the context menu's style items, while the text is editable.
    void setOnStyleSwitch(std::function<void(StyleSwitch)> callback) { m_onStyleSwitch = std::move(callback); }
    // Whether the typing style was switched since the caret last moved.
    bool typingStyleSwitched() const { return m_typingStyleSwitched; }
    void setTypingStyleSwitched(bool on) { m_typingStyleSwitched = on; }

    // Shows a whole entry text: one edit block, no repaint, no undo step; caret at the start.
    void render(std::string_view markup, const core::CharFormat &baseFont, const core::TopicRequestProc &request);
    // The text as markup again; the shown document and selection stay as they are.
    std::string toMarkup(int baseSize) const;
    // The same for another document of the same content (a copy).
    std::string toMarkup(QTextDocument *document, int baseSize) const;

    // The text as the formatting bar sees it: its selection is the widget's selection.
    core::RichText &richText();

    // Offsets of the interface (a break counts two) <-> Qt positions of this document.
    int offsetOf(int position) const;
    int positionOf(int offset) const;
    // Length of the plain text, breaks counted as two.
    int textLength() const;

    // While off, edits are neither followed nor reported (the panel renders or converts).
    void setTracking(bool on);
    bool tracking() const { return m_tracking; }

    // Sets the mouse pointer for the link under it and the current interaction flags.
    void refreshPointer();

    // The colour of plain text, for typed text that must not look like a link.
    void setTextColor(const QColor &color) { m_textColor = color; }

signals:
    // The text changed (not only its formatting); the links already follow the change.
    void edited();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void onContentsChange(int position, int removed, int added);
    QString charactersAt(int position, int count) const;
    void resetShadow();
    // Target of the link under a viewport point, "" when the point is on no character.
    std::string linkAt(const QPoint &point) const;
    void updateHover(const QPoint &point);
    // Whether text typed now, replacing `removed` characters at the caret, becomes part of a link.
    bool typingJoinsLink(int offset, int removed) const;
    std::optional<StyleSwitch> styleKey(const QKeyEvent *event) const;

    core::LinkList m_links;
    std::string m_hoverLink;
    std::string m_pressedLink;
    LinkCallback m_onLinkClick;
    LinkCallback m_onLinkHover;
    std::function<void(StyleSwitch)> m_onStyleSwitch;
    bool m_typingStyleSwitched = false;
    QColor m_textColor = Qt::black;

    bool m_tracking = false;
    // The document's characters as Qt counts them (block separators as U+2029, the final one
    // included), so that a change report can tell what was removed and whether only formats moved.
    QString m_shadow;

    class SelectionRichText;
    std::unique_ptr<SelectionRichText> m_richText;
};

} // namespace kiv::app
