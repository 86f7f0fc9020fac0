/*
 * Builds a topic viewer from a title label that swaps with a line edit for editing, a rich-text
 * part, a separator and an optional close button, all placed by hand in layoutParts. setTopicId
 * drives the data path: it hands a modified topic to the save callback, asks the request callback
 * for the next title and markup, and renders the markup. Focus events reach the panel through an
 * event filter on both edit parts and move the edit mode, which toggles label, field and
 * separator. Search marks live only in the display and are taken out of a copy before markup is
 * produced.
 */
#include "helppanel.h"

#include "helprichedit.h"
#include "qtcodec.h"
#include "searchmarks.h"
#include "styleswitch.h"
#include "unkeptcharacters.h"

#include "core/topic/linklist.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <utility>

namespace kiv::app {
namespace {

// Plain text of the text part is 12 pixels high on a 96-dpi screen; the core counts points.
constexpr int kTextPointSize = 9;
// Title font size in pixels and the side of the square close button, both used by the constructor
// and layoutParts.
constexpr int kTitlePixelSize = 18;
constexpr int kCloseButtonSize = 16;

// Default unkept-characters notice: a modal warning box over the panel.
void warnUnkept(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::warning(parent, caption, text);
}

// Converts Windows-1252 text and turns CRLF and lone CR into LF, so "a\r\nb\rc" becomes "a\nb\nc".
// CRLF must be replaced first, or each one would yield two breaks.
QString withParagraphBreaks(std::string_view cp1252)
{
    QString text = toQString(cp1252);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// State behind the d pointer, reached from the lambdas and filters set up in the constructor.
struct HelpPanel::Private {
    QLabel *titleLabel = nullptr;
    QLineEdit *titleEdit = nullptr;
    HelpRichEdit *textEdit = nullptr;
    QFrame *separator = nullptr;
    QToolButton *closeButton = nullptr;

    QFont topicFont;
    core::EntryID topicId = 0;
    BrowserMode browserMode = BrowserMode::ReadOnly;
    EditMode editMode = EditMode::NotEditing;
    bool oleDrop = false;
    bool modified = false;

    SearchMarks marks;

    // Showing a topic hands control to the owner; a topic asked for meanwhile comes next.
    bool showing = false;
    // Holds only the most recent id asked for while a topic is being shown; earlier ones are
    // overwritten.
    std::optional<core::EntryID> pendingId;

    TopicRequestProc onTopicRequest;
    TopicSaveProc onTopicSave;
    LinkOpener linkOpener;
    // Starts as the warning box. setUnkeptNotice may replace it or empty it, and an empty notice
    // suppresses the box.
    UnkeptNotice unkeptNotice = warnUnkept;
};

HelpPanel::HelpPanel(QWidget *parent) : QFrame(parent), d(std::make_unique<Private>())
{
    // A single, soft border in the shade of the background.
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Background and text take the tooltip colours of the current palette, for both the window and
    // the edit roles.
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    pal.setColor(QPalette::Text, pal.color(QPalette::ToolTipText));
    setPalette(pal);

    QFont textFont = font();
    textFont.setPointSize(kTextPointSize);
    setFont(textFont);
    // The title font is derived from the panel font after the text size is set, then made bold.
    // Its pixel size overrides the point size.
    d->topicFont = font();
    d->topicFont.setBold(true);
    d->topicFont.setPixelSize(kTitlePixelSize);

    d->textEdit = new HelpRichEdit(this);
    d->textEdit->setFrameShape(QFrame::NoFrame);
    d->textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->textEdit->setTextColor(pal.color(QPalette::Text));

    d->titleLabel = new QLabel(QStringLiteral("Topic"), this);
    d->titleLabel->setTextFormat(Qt::PlainText);
    d->titleLabel->setWordWrap(true);
    d->titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Title and text start at the same column, and the title does not jump when the edit field
    // takes its place: the field draws its text 2 pixels in and centred in 6 extra pixels, the
    // text part 4 pixels in.
    d->titleLabel->setContentsMargins(4, 3, 4, 3);
    // Clicks on the title belong to the panel, which opens the edit field where they land.
    d->titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->titleLabel->setFont(d->topicFont);

    d->titleEdit = new QLineEdit(this);
    d->titleEdit->setFrame(false);
    d->titleEdit->setFont(d->topicFont);
    d->titleEdit->setTextMargins(2, 0, 2, 0);
    d->titleEdit->hide();

    d->separator = new QFrame(this);
    d->separator->setFrameShape(QFrame::HLine);
    d->separator->setFrameShadow(QFrame::Sunken);
    d->separator->setLineWidth(1);
    d->separator->hide();

    // Tab moves from the text part to the title field.
    setTabOrder(d->textEdit, d->titleEdit);

    d->textEdit->setOnLinkClick([this](HelpRichEdit *, const std::string &target) { followLink(target); });
    d->textEdit->setOnStyleSwitch([this](StyleSwitch style) { switchStyle(style); });
    d->textEdit->setOnLinkHover(
        [this](HelpRichEdit *, const std::string &target) { emit mouseOverLink(target); });
    connect(d->textEdit, &HelpRichEdit::edited, this, &HelpPanel::textEdited);
    // Caret moves made while a topic is being rendered are not reported.
    connect(d->textEdit, &QTextEdit::cursorPositionChanged, this, [this] {
        if (!d->showing)
            emit selectionChange();
    });
    connect(d->titleEdit, &QLineEdit::textChanged, this, [this] { syncTitle(); });
    // Enter in the title field moves the focus to the text part; the title's focus-out then syncs
    // the title and ends title editing.
    connect(d->titleEdit, &QLineEdit::returnPressed, this, [this] { d->textEdit->setFocus(Qt::OtherFocusReason); });
    // The panel watches focus events of both parts to follow the edit mode; see eventFilter.
    d->textEdit->installEventFilter(this);
    d->titleEdit->installEventFilter(this);

    // Placeholder content until the first setTopicId. Tracking is switched on only after
    // rendering, as setTopicId also does.
    d->textEdit->render("Text", core::CharFormat{{}, kTextPointSize, core::kBlack}, {});
    d->textEdit->setTracking(true);
    setBrowserMode(BrowserMode::ReadOnly);
    layoutParts();
}

// The child widgets are deleted by the QWidget base only after d has been destroyed, so the link
// callbacks, filters and connections leading back into the panel are cut here.
HelpPanel::~HelpPanel()
{
    // The parts go before the private state that their callbacks reach.
    d->textEdit->setOnLinkClick({});
    d->textEdit->setOnLinkHover({});
    d->textEdit->removeEventFilter(this);
    d->titleEdit->removeEventFilter(this);
    disconnect(d->textEdit, nullptr, this, nullptr);
    disconnect(d->titleEdit, nullptr, this, nullptr);
}

HelpRichEdit *HelpPanel::textEdit() const
{
    return d->textEdit;
}

void HelpPanel::setSystemOpener(SystemOpener opener)
{
    d->linkOpener.setSystemOpener(std::move(opener));
}

// ---- Layout ----

void HelpPanel::layoutParts()
{
    // Width minus 6 leaves 2 pixels on the left and 4 on the right. For example, a 300-pixel
    // contents width with a close button gives a title width of 294 - 18 = 276.
    const QRect area = contentsRect();
    const int width = area.width();
    int titleWidth = std::max(0, width - 6);
    if (d->closeButton) {
        // The button sits 2 pixels in from the top right corner of the contents.
        d->closeButton->setGeometry(area.right() + 1 - kCloseButtonSize - 2, area.top() + 2, kCloseButtonSize,
                                    kCloseButtonSize);
        // Keep the title clear of the button.
        titleWidth = std::max(0, titleWidth - kCloseButtonSize - 2);
    }
    const int left = area.left() + 2;
    const int top = area.top() + 2;
    // The wrapping label reports its height for the given width. A negative answer means its
    // height does not depend on width, so the size hint is used instead.
    int labelHeight = d->titleLabel->heightForWidth(titleWidth);
    if (labelHeight < 0)
        labelHeight = d->titleLabel->sizeHint().height();
    d->titleLabel->setGeometry(left, top, titleWidth, labelHeight);
    // Six pixels above the font's line height leave room for the field's margins; a 22-pixel line
    // gives a 28-pixel field.
    const int editHeight = 6 + QFontMetrics(d->topicFont).height();
    d->titleEdit->setGeometry(left, top, titleWidth, editHeight);

    // The text starts 4 pixels below whichever title part is taller, so swapping label and field
    // does not move it. The separator sits in that gap.
    const int textTop = std::max(top + labelHeight, top + editHeight) + 4;
    // Sizes are clamped at zero, so a tiny panel gives empty rather than negative geometry.
    d->textEdit->setGeometry(left, textTop, std::max(0, width - 6), std::max(0, area.bottom() + 1 - textTop - 4));
    d->separator->setGeometry(area.left(), textTop - 4, width, 2);
}

void HelpPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    layoutParts();
}

void HelpPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The guard covers palette changes that arrive before the text part exists, such as the
    // constructor's own setPalette.
    if (event->type() == QEvent::PaletteChange && d && d->textEdit)
        d->textEdit->setTextColor(palette().color(QPalette::Text));
}

// ---- Properties ----

QFont HelpPanel::topicFont() const
{
    return d->topicFont;
}

void HelpPanel::setTopicFont(const QFont &font)
{
    // Both title parts share the font, and the field's height depends on it, so the layout is
    // redone.
    d->topicFont = font;
    d->titleLabel->setFont(font);
    d->titleEdit->setFont(font);
    layoutParts();
}

core::EntryID HelpPanel::topicId() const
{
    return d->topicId;
}

void HelpPanel::setTopicId(core::EntryID id)
{
    // A re-entrant call, for example from the save or request callback, is deferred. Only the last
    // such id survives, and it is shown once this call ends.
    if (d->showing) {
        d->pendingId = id;
        return;
    }
    d->showing = true;
    d->textEdit->setTracking(false);

    // Saving uses the old id and the label's title, before topicId is replaced. The
    // unkept-characters check then reads the text part, which still holds the old topic.
    if (d->modified && d->onTopicSave) {
        const std::string markup = currentMarkup();
        const QString title = d->titleLabel->text();
        d->onTopicSave(this, d->topicId, toCp1252(title), markup);
        reportUnkept(title);
    }

    d->topicId = id;
    // Placeholders such as "<Topic 7>" and "<Text 7>" stay if no request callback is set or the
    // callback leaves them untouched.
    std::string caption = "<Topic " + std::to_string(id) + ">";
    std::string text = "<Text " + std::to_string(id) + ">";
    if (d->onTopicRequest)
        d->onTopicRequest(this, id, caption, text);
    d->titleLabel->setText(toQString(caption));
    // The field copies the label, so the textChanged it fires finds both equal and does not mark
    // the topic modified.
    d->titleEdit->setText(d->titleLabel->text());
    layoutParts();
    d->modified = false;

    // Search marks belong to the previous text and are dropped before rendering.
    d->marks.clear();
    const QFont font = d->textEdit->font();
    const QColor color = palette().color(QPalette::Text);
    // The base format for rendering comes from the text part's font and the panel's text colour. A
    // font sized in pixels has pointSize -1, so 9 points is used instead.
    const core::CharFormat baseFont{
        core::CharStyle{font.bold(), font.italic(), font.underline()},
        font.pointSize() > 0 ? font.pointSize() : kTextPointSize,
        core::Color{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                    static_cast<std::uint8_t>(color.blue())}};
    core::TopicRequestProc request;
    if (d->onTopicRequest) {
        // Nested topic lookups during rendering go to the owner's request callback with a null
        // sender. The callback is looked up at call time, so a later setOnTopicRequest is seen.
        request = [this](core::EntryID tagId, std::string &tagCaption, std::string &tagText) {
            if (d->onTopicRequest)
                d->onTopicRequest(nullptr, tagId, tagCaption, tagText);
        };
    }
    d->textEdit->render(text, baseFont, request);

    d->textEdit->setTracking(true);
    d->showing = false;
    // A topic asked for during this call is shown now, recursively. pendingId is cleared first, so
    // the nested call can set it again.
    if (d->pendingId)
        setTopicId(*std::exchange(d->pendingId, std::nullopt));
}

// Collects unrepresentable characters from the title and the text part's plain text; with none
// found, nothing happens. The status line is emitted on every such save, but the notice appears
// only when firstWarning allows it and a notice is set.
void HelpPanel::reportUnkept(const QString &title)
{
    UnkeptCharacters unkept;
    unkept.collect(title);
    // Plain text: paragraph separators are breaks, not characters.
    unkept.collect(d->textEdit->document()->toPlainText());
    if (unkept.count() == 0)
        return;
    emit unkeptCharacters(unkept.statusLine());
    if (!UnkeptCharacters::firstWarning() || !d->unkeptNotice)
        return;
    d->unkeptNotice(this, UnkeptCharacters::warningCaption(), unkept.warning(title));
}

void HelpPanel::setUnkeptNotice(UnkeptNotice notice)
{
    d->unkeptNotice = std::move(notice);
}

std::string HelpPanel::caption() const
{
    return toCp1252(d->titleEdit->isHidden() ? d->titleLabel->text() : d->titleEdit->text());
}

std::string HelpPanel::text()
{
    return currentMarkup();
}

bool HelpPanel::oleDrop() const
{
    return d->oleDrop;
}

void HelpPanel::setOleDrop(bool on)
{
    d->oleDrop = on;
    // Accepting drops is what makes the drag handlers below run at all.
    setAcceptDrops(on);
}

core::SelectionFormat HelpPanel::selAttributes() const
{
    return selectionAttributes(*d->textEdit);
}

void HelpPanel::switchStyle(StyleSwitch style)
{
    // A selection change is reported both for a changed selection and for a changed typing style;
    // only a changed selection marks the topic modified.
    switch (applyStyleSwitch(*d->textEdit, style)) {
    case StyleSwitched::Nothing:
        return;
    case StyleSwitched::TypingStyle:
        break;
    case StyleSwitched::Selection:
        setModified();
        break;
    }
    emit selectionChange();
}

core::ParagraphFormat HelpPanel::paragraph() const
{
    return d->textEdit->richText().paragraphFormat();
}

core::RichText &HelpPanel::richText()
{
    return d->textEdit->richText();
}

BrowserMode HelpPanel::browserMode() const
{
    return d->browserMode;
}

void HelpPanel::setBrowserMode(BrowserMode mode)
{
    d->browserMode = mode;
    // EditTitle makes the text editable as well; titleEditable holds only for EditTitle and
    // EditBoth.
    const bool textEditable = mode == BrowserMode::EditTitle || mode == BrowserMode::EditText
                              || mode == BrowserMode::EditBoth;
    const bool titleEditable = mode == BrowserMode::EditTitle || mode == BrowserMode::EditBoth;
    HelpRichEdit *text = d->textEdit;
    text->setReadOnly(!textEditable);
    if (mode == BrowserMode::BrowseOnly) {
        // Nothing to select or copy, no caret, never the focus; links still work.
        text->setTextInteractionFlags(Qt::NoTextInteraction);
        text->setFocusPolicy(Qt::NoFocus);
        text->setContextMenuPolicy(Qt::NoContextMenu);
        if (text->hasFocus())
            text->clearFocus();
    } else {
        // Outside BrowseOnly, the text can at least be selected by mouse and keyboard; editable
        // modes get full editor interaction.
        text->setTextInteractionFlags(textEditable ? Qt::TextEditorInteraction
                                                   : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setFocusPolicy(Qt::StrongFocus);
        text->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    text->refreshPointer();
    d->titleEdit->setReadOnly(!titleEditable);
    // The I-beam over the panel is shown in ReadOnly, EditTitle and EditBoth.
    const bool titleClickable = mode != BrowserMode::BrowseOnly && mode != BrowserMode::EditText;
    setCursor(titleClickable ? Qt::IBeamCursor : Qt::ArrowCursor);
    // The editing state follows a text part that keeps the focus while it becomes editable
    // or read-only, as if it had just been entered.
    if (textEditable && text->hasFocus() && d->editMode == EditMode::NotEditing)
        setEditMode(EditMode::EditText);
    else if (!textEditable && d->editMode == EditMode::EditText)
        setEditMode(EditMode::NotEditing);
}

EditMode HelpPanel::editMode() const
{
    return d->editMode;
}

void HelpPanel::setEditMode(EditMode mode)
{
    // Repeating the current mode does nothing, so focus handlers may call this freely, and editing
    // is emitted only on a real change.
    if (mode == d->editMode)
        return;
    d->editMode = mode;
    switch (mode) {
    case EditMode::NotEditing:
        d->titleLabel->show();
        d->titleEdit->hide();
        break;
    case EditMode::EditTitle:
        // The field starts from the label's text and takes the focus. Its later focus-out syncs
        // the title back and returns to NotEditing.
        d->titleEdit->setText(d->titleLabel->text());
        d->titleEdit->show();
        d->titleEdit->setFocus(Qt::OtherFocusReason);
        d->titleLabel->hide();
        break;
    case EditMode::EditText:
        if (!d->textEdit->hasFocus())
            d->textEdit->setFocus(Qt::OtherFocusReason);
        break;
    }
    d->separator->setVisible(mode != EditMode::NotEditing);
    layoutParts();
    emit editing(mode);
}

bool HelpPanel::insertMode() const
{
    return !d->textEdit->overwriteMode();
}

void HelpPanel::setInsertMode(bool insert)
{
    d->textEdit->setOverwriteMode(!insert);
}

bool HelpPanel::showCloseButton() const
{
    return d->closeButton != nullptr;
}

void HelpPanel::setShowCloseButton(bool show)
{
    // Asking for the state already in place does nothing, so a second button is never created.
    if (show == (d->closeButton != nullptr))
        return;
    if (show) {
        d->closeButton = new QToolButton(this);
        d->closeButton->setAutoRaise(true);
        d->closeButton->setFocusPolicy(Qt::NoFocus);
        d->closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        d->closeButton->setIconSize(QSize(10, 10));
        d->closeButton->setCursor(Qt::ArrowCursor);
        d->closeButton->show();
        d->closeButton->raise();
    } else {
        // The pointer is cleared as the button is deleted, so layoutParts and showCloseButton see
        // no button.
        delete std::exchange(d->closeButton, nullptr);
    }
    layoutParts();
}

void HelpPanel::setOnTopicRequest(TopicRequestProc handler)
{
    d->onTopicRequest = std::move(handler);
}

void HelpPanel::setOnTopicSave(TopicSaveProc handler)
{
    d->onTopicSave = std::move(handler);
}

// ---- Operations ----

void HelpPanel::followLink(const std::string &target)
{
    // A target that core::entryTarget accepts shows that topic in this panel. An empty target is
    // ignored, and anything else goes to the link opener.
    if (const std::optional<core::EntryID> id = core::entryTarget(target)) {
        setTopicId(*id);
        return;
    }
    if (!target.empty())
        openExternal(target);
}

void HelpPanel::openExternal(const std::string &target)
{
    d->linkOpener.open(target, this);
}

void HelpPanel::setModified()
{
    d->modified = true;
}

bool HelpPanel::isModified() const
{
    return d->modified;
}

void HelpPanel::highlightText(const std::string &text)
{
    if (text.empty())
        return;
    d->marks.mark(d->textEdit, toQString(text));
}

void HelpPanel::removeMarks()
{
    d->marks.remove(d->textEdit->document());
}

std::string HelpPanel::currentMarkup()
{
    const QFont font = d->textEdit->font();
    // Uses the same base size as setTopicId: the text part's point size, or 9 for a pixel-sized
    // font.
    const int baseSize = font.pointSize() > 0 ? font.pointSize() : kTextPointSize;
    if (d->marks.empty())
        return d->textEdit->toMarkup(baseSize);
    // Search hits are shown, not stored: convert a copy without them.
    std::unique_ptr<QTextDocument> copy(d->textEdit->document()->clone());
    // Only the copy has its marks undone; the shown document keeps them.
    d->marks.restore(copy.get());
    return d->textEdit->toMarkup(copy.get(), baseSize);
}

void HelpPanel::insertText(const std::string &text)
{
    // Inserted as plain text, with each line break becoming a paragraph break.
    d->textEdit->insertPlainText(withParagraphBreaks(text));
}

void HelpPanel::insertTitleText(const std::string &text)
{
    d->titleEdit->insert(toQString(text));
}

void HelpPanel::insertLink(const std::string &text, const std::string &target)
{
    core::RichText &rich = d->textEdit->richText();
    const int start = rich.selectionStart();
    // The change report of this replacement moves the other links.
    rich.replaceSelection(text);
    // The length is read from where the caret ends after the replacement. A selection starting at
    // 10 replaced by "Hilfe" leaves the caret at 15, giving a length of 5.
    const int length = rich.selectionStart() - start;
    rich.setSelection(start, length);
    // The link keeps the existing style, adds underline and turns blue, then is registered with
    // its target over the same range.
    core::CharStyle style = rich.selectionFormat().format.style;
    style.underline = true;
    rich.setSelectionStyle(style);
    rich.setSelectionColor(core::kBlue);
    d->textEdit->links().add(start, length, target);
    // The caret ends just after the link, with nothing selected.
    rich.setSelection(start + length, 0);
}

// ---- Events ----

void HelpPanel::textEdited()
{
    // Any edit in the text part marks the topic modified, so it is saved on the next setTopicId.
    d->modified = true;
    emit selectionChange();
}

void HelpPanel::syncTitle()
{
    // The equality check keeps setText on the field, as in setTopicId, from marking the topic
    // modified.
    if (d->titleEdit->text() == d->titleLabel->text())
        return;
    d->titleLabel->setText(d->titleEdit->text());
    setModified();
    emit titleChange();
}

void HelpPanel::clickTitle(QMouseEvent *event, const QPointF &panelPosition)
{
    // Opening the field first places it over the label, so the forwarded press has a target under
    // the click.
    setEditMode(EditMode::EditTitle);
    // The press lands in the edit field too, so that its caret goes where the user clicked.
    QMouseEvent forwarded(event->type(), d->titleEdit->mapFrom(this, panelPosition), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(d->titleEdit, &forwarded);
}

void HelpPanel::mousePressEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // Left clicks right of the field's left edge and not below the top of the text part count as
    // title clicks. In BrowseOnly, the field never opens.
    if (event->button() == Qt::LeftButton && d->browserMode != BrowserMode::BrowseOnly
        && at.x() >= d->titleEdit->x() && at.y() <= d->textEdit->y()) {
        clickTitle(event, at);
        return;
    }
    QFrame::mousePressEvent(event);
}

void HelpPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // The release is forwarded too, so the field sees a complete press and release pair.
    if (event->button() == Qt::LeftButton && d->browserMode != BrowserMode::BrowseOnly
        && at.x() >= d->titleEdit->x() && at.y() <= d->textEdit->y()) {
        clickTitle(event, at);
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void HelpPanel::textFocusIn(QFocusEvent *)
{
    // The marks of a search go once the user turns to the text; nothing else changes.
    removeMarks();
    // In BrowseOnly, the text part never keeps the focus, even if it got it some other way.
    if (d->browserMode == BrowserMode::BrowseOnly) {
        d->textEdit->clearFocus();
        return;
    }
    // Read-only text takes the focus for selecting without entering an editing mode.
    if (!d->textEdit->isReadOnly())
        setEditMode(EditMode::EditText);
}

void HelpPanel::textFocusOut(QFocusEvent *event)
{
    // A context menu takes the focus only for a moment.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    // Only text editing ends here; title editing is left alone when the text part loses the focus.
    if (d->editMode == EditMode::EditText)
        setEditMode(EditMode::NotEditing);
    d->textEdit->refreshPointer();
}

void HelpPanel::titleFocusOut(QFocusEvent *event)
{
    // The title is synced even on a popup focus loss, but editing ends only on a real focus
    // change.
    syncTitle();
    if (event->reason() != Qt::PopupFocusReason)
        setEditMode(EditMode::NotEditing);
}

bool HelpPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == d->textEdit) {
        if (event->type() == QEvent::FocusIn)
            textFocusIn(static_cast<QFocusEvent *>(event));
        else if (event->type() == QEvent::FocusOut)
            textFocusOut(static_cast<QFocusEvent *>(event));
    } else if (watched == d->titleEdit && event->type() == QEvent::FocusOut) {
        titleFocusOut(static_cast<QFocusEvent *>(event));
    }
    // Events are never consumed here; the filter only observes them.
    return QFrame::eventFilter(watched, event);
}

// The panel is a drop target that takes nothing: it claims its area and answers every drag with
// "no action", so that no source removes data that was never taken.
void HelpPanel::dragEnterEvent(QDragEnterEvent *event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void HelpPanel::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void HelpPanel::dropEvent(QDropEvent *event)
{
    event->setDropAction(Qt::IgnoreAction);
    // The drop itself is refused, so the source sees no completed move or copy.
    event->ignore();
}

} // namespace kiv::app
