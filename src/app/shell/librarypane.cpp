/*
 * Shows the library on the left of the main window. It starts with a header and a loading caption
 * with a progress bar. After loading, it shows a QToolBox with one scrollable page of book buttons
 * per group, or a hint for an empty library. core::LibraryPane decides the groups, their order and
 * the open group. This widget rebuilds its pages from that model and keeps the open page and the
 * model's open group in step; the m_rebuilding flag stops page changes made by the code from
 * writing back into the model. Each BookButton stores its Book pointer, turns clicks, right-clicks
 * and drops into the pane's signals, and asks the pane's drop check whether an entry may land.
 */
#include "librarypane.h"

#include "booksymbol.h"
#include "qtcodec.h"

#include "app/bookview/entrytreemodel.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kiv::app {

namespace {

// The bar's own dark ground, on which the white captions of the buttons stand out.
const char *const kGroupStyle = "#GroupPage, #GroupViewport, #GroupButtons { background-color: rgb(88, 96, 108); }";

// Name of the dynamic property in which each button carries its Book pointer, so bookButton can
// find a book's button.
const char *const kBookProperty = "kivBook";

// Reads back the pointer stored by makeButton; a button without the property gives nullptr.
core::Book *bookOfButton(const QObject *button)
{
    return static_cast<core::Book *>(button->property(kBookProperty).value<void *>());
}

// Books with an empty category share one group titled "(ohne Kategorie)".
QString groupTitle(const std::string &caption)
{
    return caption.empty() ? QStringLiteral("(ohne Kategorie)") : toQString(caption);
}

} // namespace

// A book's button: a click opens the book, a right-click its menu, and an entry of another book
// dragged from the entry tree may be dropped on it.
class BookButton : public QPushButton {
public:
    BookButton(LibraryPane *pane, core::Book *book, QWidget *parent) : QPushButton(parent), m_pane(pane), m_book(book)
    {
        // Drops are accepted in principle; check() decides for each drag whether this button takes
        // it.
        setAcceptDrops(true);
    }

    // The book's name, cut short with an ellipsis where the pane is too narrow for it.
    void setName(const QString &name)
    {
        // The full name is kept, so every resize can shorten it anew; the tooltip always shows it
        // whole.
        m_name = name;
        setToolTip(name);
        fitName();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        // The width has changed, so the shortened caption is worked out again.
        fitName();
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // The menu itself is left to whoever is connected to the pane's signal; it receives the
        // book and the screen position.
        emit m_pane->bookContextMenu(m_book, event->globalPos());
        event->accept();
    }
    void dragEnterEvent(QDragEnterEvent *event) override { check(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { check(event); }
    void dragLeaveEvent(QDragLeaveEvent *event) override
    {
        // Removes the pressed look that check() gave while the entry hovered here.
        setDown(false);
        QPushButton::dragLeaveEvent(event);
    }
    void dropEvent(QDropEvent *event) override
    {
        setDown(false);
        // The drop check is asked again at the drop itself; an ignored drop leaves the drag source
        // without a move.
        if (!m_pane->mayDrop(m_book, *event)) {
            event->ignore();
            return;
        }
        // A move action, as check() offered during the drag, tells the source that the entry went
        // elsewhere.
        event->setDropAction(Qt::MoveAction);
        event->accept();
        emit m_pane->entryDropped(m_book);
    }

private:
    void fitName()
    {
        // The 16 pixels leave room for the padding next to the icon. For example, a width of 200
        // with a 32-pixel icon gives 152 pixels for the text. With no room left, as before layout,
        // the full name is set and Qt clips it.
        const int room = width() - iconSize().width() - 16;
        setText(room > 0 ? fontMetrics().elidedText(m_name, Qt::ElideRight, room) : m_name);
    }

    void check(QDropEvent *event)
    {
        // The button looks pressed while an entry may be dropped on it.
        const bool accepted =
            event->mimeData()->hasFormat(EntryTreeModel::kEntryMimeType) && m_pane->mayDrop(m_book, *event);
        setDown(accepted);
        if (accepted) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    // Neither pointer is owned by the button; both must outlive it.
    LibraryPane *m_pane;
    core::Book *m_book;
    QString m_name;
};

// Stacks the header, the loading area, the empty hint and the category bar in one column. At first
// only the loading area and the header show, and the hint and bar are hidden.
LibraryPane::LibraryPane(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel2"));
    setMinimumWidth(60);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel3"));
    header->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(6, 1, 1, 1);
    m_caption = new QLabel(QStringLiteral("Bibliothek"), header);
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    headerRow->addWidget(m_caption, 1);
    m_closeButton = new QToolButton(header);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setIconSize(QSize(12, 12));
    m_closeButton->setToolTip(QStringLiteral("Bibliothek ausblenden"));
    headerRow->addWidget(m_closeButton);
    column->addWidget(header);
    // The button only emits closeRequested; hiding the pane is left to the receiver.
    connect(m_closeButton, &QToolButton::clicked, this, &LibraryPane::closeRequested);

    m_loading = new QWidget(this);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addStretch(1);
    m_loadingLabel = new QLabel(QStringLiteral("Loading..."), m_loading);
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(m_loadingLabel);
    m_progress = new QProgressBar(m_loading);
    // A range of 0 to 1 at value 0 shows "0%" until setProgress reports the first numbers.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(m_progress);
    loadingColumn->addStretch(2);
    column->addWidget(m_loading, 1);

    m_emptyHint = new QWidget(this);
    m_emptyHint->setObjectName(QStringLiteral("EmptyLibraryPanel"));
    auto *hintColumn = new QVBoxLayout(m_emptyHint);
    hintColumn->setContentsMargins(8, 12, 8, 5);
    hintColumn->setSpacing(10);
    auto *hintText = new QLabel(QStringLiteral("Ihre Bibliothek ist leer. Nutzen Sie den Befehl \"Neues Buch\", um "
                                               "Ihr erstes Buch zu erstellen"),
                                m_emptyHint);
    hintText->setWordWrap(true);
    hintText->setAlignment(Qt::AlignCenter);
    hintColumn->addWidget(hintText);
    m_emptyHintButton = new QPushButton(QIcon(QStringLiteral(":/icons/new-book.svg")), QStringLiteral("Neues Buch"),
                                        m_emptyHint);
    m_emptyHintButton->setIconSize(QSize(24, 24));
    m_emptyHintButton->setMinimumHeight(36);
    hintColumn->addWidget(m_emptyHintButton, 0, Qt::AlignHCenter);
    m_emptyHint->hide();
    column->addWidget(m_emptyHint);
    connect(m_emptyHintButton, &QPushButton::clicked, this, &LibraryPane::newBookRequested);

    m_categoryBar = new QToolBox(this);
    m_categoryBar->setObjectName(QStringLiteral("CategoryBar"));
    m_categoryBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The style sheet addresses the object names that makeGroupPage gives to each page, its
    // viewport and its button column.
    m_categoryBar->setStyleSheet(QString::fromLatin1(kGroupStyle));
    m_categoryBar->hide(); // until the library is loaded
    column->addWidget(m_categoryBar, 1);
    connect(m_categoryBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { emit categoryBarContextMenu(m_categoryBar->mapToGlobal(pos)); });
    // QToolBox also changes its current page when the code adds or removes pages; during a rebuild
    // those changes must not overwrite the group the model keeps open.
    connect(m_categoryBar, &QToolBox::currentChanged, this, [this](int index) {
        if (!m_rebuilding)
            m_model.setOpenGroup(index);
    });
}

void LibraryPane::setProgress(int done, int total)
{
    // A total of 0 still gives a real range (0 to 1 at value 1, shown as "100%") instead of Qt's
    // busy indicator for a 0-to-0 range.
    m_progress->setRange(0, total > 0 ? total : 1);
    m_progress->setValue(total > 0 ? done : 1);
    // repaint paints at once rather than on a later pass of the event loop, so the bar moves even
    // while the caller keeps the loop busy.
    m_progress->repaint();
}

void LibraryPane::showCategoryBar()
{
    m_loading->hide();
    m_categoryBar->show();
    // With the loading area gone, the empty hint may now be shown.
    syncEmptyHint();
}

// isHidden reports the widget's own hidden flag, so the answer is right even before the window is
// shown; only showCategoryBar ends the loading state.
bool LibraryPane::isLoading() const { return !m_loading->isHidden(); }

// A group page is a scroll area around a column of buttons that ends in a stretch; addBookButton
// inserts above that stretch so the buttons stay at the top.
QWidget *LibraryPane::makeGroupPage()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("GroupPage"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // There is no horizontal scrolling; over-long names are shortened by BookButton instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setObjectName(QStringLiteral("GroupViewport"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("GroupButtons"));
    auto *buttons = new QVBoxLayout(page);
    buttons->setContentsMargins(2, 0, 2, 0);
    buttons->setSpacing(0);
    buttons->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

QPushButton *LibraryPane::makeButton(core::Book *book, QWidget *page)
{
    auto *button = new BookButton(this, book, page);
    // This is the property bookOfButton reads when bookButton searches for a book.
    button->setProperty(kBookProperty, QVariant::fromValue(static_cast<void *>(book)));
    button->setObjectName(QStringLiteral("BookButton"));
    button->setFlat(true);
    button->setFixedHeight(core::LibraryPane::kButtonHeight);
    // An ignored horizontal size lets the pane become narrower than a name; fitName then shortens
    // the caption.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setIcon(bookIcon(*book));
    button->setIconSize(QSize(32, 32));
    button->setName(toQString(book->name));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: white; text-align: left; border: none; padding: 0 4px; }"
                                         "QPushButton:hover { background: rgba(255, 255, 255, 36); }"
                                         "QPushButton:pressed { background: rgba(0, 0, 0, 40); }"));
    connect(button, &QPushButton::clicked, this, [this, book] { emit bookClicked(book); });
    return button;
}

void LibraryPane::addBookButton(core::Book *book)
{
    // The model files the book and returns its group's index. An index past the last page means
    // the model has started a new group, so a page is appended for it.
    const int group = m_model.addBook(book);
    if (group >= m_categoryBar->count()) {
        const bool wasRebuilding = m_rebuilding;
        // Adding the first page fires currentChanged; the flag keeps that from reaching the model.
        // The earlier value is restored, so a call from rebuild stays inside its rebuild.
        m_rebuilding = true;
        m_categoryBar->addItem(makeGroupPage(), groupTitle(book->category));
        m_rebuilding = wasRebuilding;
        // Outside a rebuild, a library with no open group yet opens the page QToolBox has made
        // current.
        if (!m_rebuilding && m_model.openGroup() < 0)
            m_model.setOpenGroup(m_categoryBar->currentIndex());
    }
    auto *scroll = static_cast<QScrollArea *>(m_categoryBar->widget(group));
    QWidget *page = scroll->widget();
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // The last layout item is the stretch, so count() - 1 places the button just above it, after
    // the group's other buttons.
    layout->insertWidget(layout->count() - 1, makeButton(book, page)); // above the stretch
    syncEmptyHint();
}

void LibraryPane::rebuild(const core::Lexicon &lexicon)
{
    m_rebuilding = true;
    // Pages go from the last one backwards. removeItem does not delete the page widget, so it is
    // deleted here together with its buttons.
    while (m_categoryBar->count() > 0) {
        QWidget *page = m_categoryBar->widget(m_categoryBar->count() - 1);
        m_categoryBar->removeItem(m_categoryBar->count() - 1);
        delete page;
    }
    // The model keeps the open group's caption across its own rebuild; the widgets follow it.
    m_model.rebuild(lexicon);
    // The rebuilt model is put aside and replaced by an empty one. Re-adding every book through
    // addBookButton then creates the pages and buttons in the model's order. Restoring `built`
    // afterwards brings back its open group, which the re-adding did not touch.
    core::LibraryPane built = m_model;
    m_model = core::LibraryPane();
    for (const core::LibraryPane::Group &group : built.groups())
        for (core::Book *book : group.books)
            addBookButton(book);
    m_model = built;
    // m_rebuilding is still set, so setting the page here does not feed back into the model;
    // without a remembered group, the page QToolBox chose becomes the open one.
    if (m_model.openGroup() >= 0)
        m_categoryBar->setCurrentIndex(m_model.openGroup());
    else if (m_categoryBar->count() > 0)
        m_model.setOpenGroup(m_categoryBar->currentIndex());
    m_rebuilding = false;
    syncEmptyHint();
}

void LibraryPane::openGroupOf(const core::Book *book)
{
    m_model.openGroupOf(book);
    // The page is changed only when it differs, so no needless currentChanged is fired.
    if (m_model.openGroup() >= 0 && m_categoryBar->currentIndex() != m_model.openGroup())
        m_categoryBar->setCurrentIndex(m_model.openGroup());
}

std::optional<std::string> LibraryPane::openCaption() const
{
    if (m_model.openGroup() < 0)
        return std::nullopt;
    return m_model.openCaption();
}

QPushButton *LibraryPane::bookButton(const core::Book *book) const
{
    // This is a linear search over every book button in all groups, matched by the stored pointer.
    for (QPushButton *button : m_categoryBar->findChildren<QPushButton *>(QStringLiteral("BookButton")))
        if (bookOfButton(button) == book)
            return button;
    return nullptr;
}

std::vector<QPushButton *> LibraryPane::groupButtons(int group) const
{
    std::vector<QPushButton *> out;
    // A group index out of range gives no widget, so the cast fails and the result is empty.
    auto *scroll = qobject_cast<QScrollArea *>(m_categoryBar->widget(group));
    if (!scroll)
        return out;
    QLayout *layout = scroll->widget()->layout();
    // The stretch at the end holds no widget and is skipped, so only buttons are returned.
    for (int i = 0; i < layout->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(layout->itemAt(i)->widget()))
            out.push_back(button);
    return out;
}

void LibraryPane::syncEmptyHint()
{
    // The hint appears only after loading has ended and only when the model says the library is
    // empty of books to show.
    m_emptyHint->setVisible(!isLoading() && m_model.emptyHintVisible());
}

} // namespace kiv::app
