#include "lexiconframe.h"

#include "entrytreemodel.h"
#include "formatbar.h"
#include "newlinkform.h"

#include "app/topic/helprichedit.h"
#include "app/topic/qtcodec.h"
#include "core/bookview/statustext.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"
#include "core/topic/editmerge.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv::app {

namespace {

constexpr int kHeaderHeight = 37;
constexpr int kBarTop = 12;
constexpr int kHeaderLabelLeft = 48;
constexpr int kEmptyPanelLeft = 8;

BrowserMode browserModeFor(const core::Book &book)
{
    if (book.canChange())
        return BrowserMode::EditBoth;
    return book.canCopy() ? BrowserMode::ReadOnly : BrowserMode::BrowseOnly;
}

bool mayEditText(BrowserMode mode)
{
    return mode == BrowserMode::EditText || mode == BrowserMode::EditBoth || mode == BrowserMode::EditTitle;
}

bool mayEditTitle(BrowserMode mode) { return mode == BrowserMode::EditTitle || mode == BrowserMode::EditBoth; }

// Day and month without leading zeros, the year with four digits: 3.7.2004.
std::string dateText(QDate date)
{
    return toCp1252(QStringLiteral("%1.%2.%3").arg(date.day()).arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0')));
}

// Counts the panel events in progress for as long as it lives.
class DepthGuard {
public:
    explicit DepthGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;

private:
    int &m_depth;
};

} // namespace

LexiconFrame::LexiconFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LexiconFrame"));
    buildUi();
}

LexiconFrame::~LexiconFrame()
{
    // The children go after this frame's own members; whatever they report while they are torn
    // down (a last save, editing ending, the focus leaving) must not reach the frame any more.
    m_helpPanel1->setOnTopicRequest({});
    m_helpPanel1->setOnTopicSave({});
    disconnect(m_helpPanel1, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(m_topicsView->selectionModel(), nullptr, this, nullptr);
    disconnect(m_topicsView, nullptr, this, nullptr);
    disconnect(m_model, nullptr, this, nullptr);
}

void LexiconFrame::buildUi()
{
    setMinimumSize(400, 120);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel2 = new QFrame(this);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    outer->addWidget(panel2);
    auto *column = new QVBoxLayout(panel2);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: picture, name and the formatting bar, placed by hand as the bar follows the panel.
    m_panel1 = new QWidget(panel2);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedHeight(kHeaderHeight);
    column->addWidget(m_panel1);
    m_image1 = new QLabel(m_panel1);
    m_image1->setGeometry(4, 2, 32, 32);
    m_headerLabel = new QLabel(QStringLiteral("Titel"), m_panel1);
    QFont headerFont = m_headerLabel->font();
    headerFont.setBold(true);
    headerFont.setPixelSize(14);
    m_headerLabel->setFont(headerFont);
    m_headerLabel->setGeometry(kHeaderLabelLeft, 8, 200, 20);
    m_headerLabel->setTextFormat(Qt::PlainText);
    m_formatBar = new FormatBar(m_panel1);
    m_formatBar->hide();
    for (QWidget *w : {m_panel1, static_cast<QWidget *>(m_image1), static_cast<QWidget *>(m_headerLabel)})
        w->installEventFilter(this);

    m_splitter = new QSplitter(Qt::Horizontal, panel2);
    m_splitter->setHandleWidth(3);
    m_splitter->setChildrenCollapsible(false);
    column->addWidget(m_splitter, 1);

    m_model = new EntryTreeModel(this);
    m_topicsView = new QTreeView(m_splitter);
    m_topicsView->setObjectName(QStringLiteral("TopicsView"));
    m_topicsView->setModel(m_model);
    m_topicsView->setHeaderHidden(true);
    m_topicsView->header()->setStretchLastSection(true);
    m_topicsView->header()->setSectionResizeMode(QHeaderView::Stretch);
    m_topicsView->setUniformRowHeights(true);
    m_topicsView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_topicsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_topicsView->setExpandsOnDoubleClick(true);
    m_topicsView->setRootIsDecorated(false);
    m_topicsView->setIconSize(QSize(16, 16));
    m_topicsView->setTextElideMode(Qt::ElideRight);
    m_topicsView->setDragDropMode(QAbstractItemView::DragOnly);
    m_topicsView->setDefaultDropAction(Qt::MoveAction);
    m_topicsView->setAcceptDrops(false); // an entry is never dropped on the tree itself
    m_topicsView->setDragEnabled(false);
    m_topicsView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_topicsView->setMinimumWidth(60);
    m_topicsView->installEventFilter(this);
    m_topicsView->viewport()->installEventFilter(this);

    m_helpPanel1 = new HelpPanel(m_splitter);
    m_helpPanel1->setObjectName(QStringLiteral("HelpPanel1"));
    QFont topicFont(QStringLiteral("Arial"));
    topicFont.setPixelSize(18);
    topicFont.setBold(true);
    m_helpPanel1->setTopicFont(topicFont);
    QFont textFont(QStringLiteral("Arial"));
    textFont.setPixelSize(12);
    m_helpPanel1->setFont(textFont);
    m_helpPanel1->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    m_helpPanel1->setOleDrop(true);
    m_helpPanel1->setBrowserMode(BrowserMode::BrowseOnly);
    m_helpPanel1->setShowCloseButton(false);
    m_helpPanel1->setMinimumWidth(120);
    m_helpPanel1->installEventFilter(this);

    m_splitter->addWidget(m_topicsView);
    m_splitter->addWidget(m_helpPanel1);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({m_treeWidth, 600});

    // The empty-book note over the tree.
    m_emptyPanel = new QWidget(m_topicsView->viewport());
    m_emptyPanel->setObjectName(QStringLiteral("EmptyPanel"));
    m_emptyPanel->setAutoFillBackground(true);
    m_emptyPanel->setBackgroundRole(QPalette::Base);
    auto *emptyLayout = new QVBoxLayout(m_emptyPanel);
    emptyLayout->setContentsMargins(4, 4, 4, 4);
    m_label1 = new QLabel(QStringLiteral("Dieses Buch ist leer. Nutzen Sie den Befehl \"Neuer Eintrag\", um einen "
                                         "Eintrag in diesem Buch zu erstellen"),
                          m_emptyPanel);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_label1->setWordWrap(true);
    m_label1->setFixedHeight(113);
    emptyLayout->addWidget(m_label1);
    m_emptyPanel->move(kEmptyPanelLeft, kEmptyPanelLeft);

    // The panel's requests and saves reach the frame directly; the sender tells a request of the
    // panel itself from one of its renderer.
    m_helpPanel1->setOnTopicRequest([this](HelpPanel *sender, core::EntryID id, std::string &caption,
                                           std::string &text) { helpPanel1TopicRequest(sender, id, caption, text); });
    m_helpPanel1->setOnTopicSave([this](HelpPanel *sender, core::EntryID id, const std::string &caption,
                                        const std::string &text) { helpPanel1TopicSave(sender, id, caption, text); });
    connect(m_helpPanel1, &HelpPanel::titleChange, this, &LexiconFrame::helpPanel1TitleChange);
    connect(m_helpPanel1, &HelpPanel::mouseOverLink, this, &LexiconFrame::helpPanel1MouseOverLink);
    connect(m_helpPanel1, &HelpPanel::selectionChange, this, &LexiconFrame::helpPanel1SelectionChange);
    // Stays where link targets show until the mouse meets the next link, so the clock waits.
    connect(m_helpPanel1, &HelpPanel::unkeptCharacters, this, [this](const QString &message) {
        m_statusText = toCp1252(message);
        emit statusPanelText(3, message, Qt::AlignLeft | Qt::AlignVCenter);
    });
    connect(m_helpPanel1, &HelpPanel::editing, this, &LexiconFrame::helpPanel1Editing);

    connect(m_topicsView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LexiconFrame::topicsViewChange);
    // Children are fetched as soon as a node is expanded, also while the view still waits for its
    // first layout (it would fetch them only then), so that the new nodes exist at once.
    connect(m_topicsView, &QTreeView::expanded, this, [this](const QModelIndex &node) {
        if (m_model->canFetchMore(node))
            m_model->fetchMore(node);
    });
    connect(m_topicsView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_entryMenu)
            m_entryMenu->exec(m_topicsView->viewport()->mapToGlobal(pos));
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &LexiconFrame::updateEmptyPanel);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &LexiconFrame::updateEmptyPanel);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &LexiconFrame::updateEmptyPanel);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &LexiconFrame::updateEmptyPanel);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        m_treeWidth = m_topicsView->width();
        frameResize();
    });

    connect(m_formatBar->entryType(), &QAction::triggered, this, &LexiconFrame::entryTypeClick);
    connect(m_formatBar->titel1(), &QAction::triggered, this, &LexiconFrame::titel1Click);
    connect(m_formatBar->eintrag1(), &QAction::triggered, this, &LexiconFrame::eintrag1Click);
    connect(m_formatBar->alignLeft(), &QAction::triggered, this, &LexiconFrame::alignLeftClick);
    connect(m_formatBar->alignCenter(), &QAction::triggered, this, &LexiconFrame::alignCenterClick);
    connect(m_formatBar->alignRight(), &QAction::triggered, this, &LexiconFrame::alignRightClick);
    connect(m_formatBar->bullet(), &QAction::triggered, this, &LexiconFrame::bulletClick);
    connect(m_formatBar->italic(), &QAction::triggered, this, &LexiconFrame::italicClick);
    connect(m_formatBar->bold(), &QAction::triggered, this, &LexiconFrame::boldClick);
    connect(m_formatBar->calendar(), &QAction::triggered, this, &LexiconFrame::toolButton2Click);
    connect(m_formatBar->insertLink(), &QAction::triggered, this, &LexiconFrame::toolButton3Click);

    // The calendar closes as soon as the focus leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (!m_calendar || !m_calendar->isVisible())
            return;
        const auto inCalendar = [this](QWidget *w) { return w && (w == m_calendar || m_calendar->isAncestorOf(w)); };
        if (inCalendar(old) && !inCalendar(now))
            monthCalendar1Exit();
    });

    updateEmptyPanel();
}

// ---- Showing a book and its tree -------------------------------------------------------------

void LexiconFrame::setBook(core::Book *book)
{
    m_history.activate();
    if (book == m_currentBook)
        return;

    m_headerLabel->setToolTip(book ? toQString(book->name) : QString());
    const int symbol = book ? std::clamp(book->symbol, 0, 5) : 0;
    m_image1->setPixmap(QIcon(QStringLiteral(":/icons/book-%1.svg").arg(symbol)).pixmap(32, 32));
    m_topicsView->setRootIsDecorated(book && book->structured);
    m_currentBook = book;
    const bool mayDrag = book && book->canChange();
    m_model->setDragEnabled(mayDrag);
    m_topicsView->setDragEnabled(mayDrag);
    m_model->setBook(book); // counts the top level, fixes orphans, sorts
    updateHeaderLabel();

    if (m_model->topLevelCount() == 0 && m_panelEventDepth == 0) {
        // Nothing to show. Inside a request or save of the panel, the panel is in the middle of
        // showing a topic and must not be told to show another one.
        m_helpPanel1->setTopicId(0);
        m_helpPanel1->setBrowserMode(BrowserMode::BrowseOnly);
        emit statusPanelText(1, QString(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    updateEmptyPanel();
}

QModelIndex LexiconFrame::findNode(core::EntryID id) const { return m_model->nodeOf(id); }

core::Status LexiconFrame::addEntry(std::unique_ptr<core::Entry> entry)
{
    if (!m_currentBook)
        return core::Status::failure("Es ist kein Buch ge\xF6" "ffnet.");
    if (const core::Status added = m_currentBook->addEntry(std::move(entry)); !added)
        return added;
    const core::EntryID id = m_currentBook->idOfIndex(m_currentBook->entryCount() - 1);
    m_model->appendEntry(id);
    const QModelIndex node = revealNode(id);
    if (node.isValid())
        selectNode(node);
    return {};
}

QModelIndex LexiconFrame::revealNode(core::EntryID id)
{
    // Expand every node above it (further up too when a parent was never shown), so that the
    // node exists.
    const std::vector<core::EntryID> path = m_model->treeIndex().pathTo(id);
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        m_topicsView->expand(findNode(path[i]));
    return findNode(id);
}

void LexiconFrame::removeNode(core::EntryID id)
{
    m_model->removeEntry(id);
    updateEmptyPanel();
}

QModelIndex LexiconFrame::restoreNode(core::EntryID id)
{
    m_model->restoreEntry(id);
    updateEmptyPanel();
    return revealNode(id);
}

void LexiconFrame::selectNode(const QModelIndex &node)
{
    if (!node.isValid())
        return;
    QItemSelectionModel *selection = m_topicsView->selectionModel();
    const QModelIndexList before = selection->selectedIndexes();
    const bool selectedAlready = before.size() == 1 && before.first() == node;
    selection->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
    m_topicsView->scrollTo(node);
    // Selecting the selected node again reports no change, yet the panel may have been cleared
    // meanwhile (the book button of the shown book does that): show the entry all the same.
    if (selectedAlready && EntryTreeModel::entryId(node) != m_helpPanel1->topicId())
        topicsViewChange();
}

void LexiconFrame::focusNode(const QModelIndex &node)
{
    if (!node.isValid())
        return;
    m_topicsView->selectionModel()->setCurrentIndex(node, QItemSelectionModel::NoUpdate);
    m_topicsView->scrollTo(node);
}

core::EntryID LexiconFrame::focusedEntryId() const { return EntryTreeModel::entryId(m_topicsView->currentIndex()); }

int LexiconFrame::topLevelCount() const { return m_model->topLevelCount(); }

int LexiconFrame::treeWidth() const { return m_topicsView->isVisible() ? m_topicsView->width() : m_treeWidth; }

void LexiconFrame::setTreeWidth(int width)
{
    m_treeWidth = width;
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    m_splitter->setSizes({width, std::max(total - width, 1)});
    frameResize();
}

void LexiconFrame::topicsViewChange()
{
    if (m_showingTopic)
        return;
    const QModelIndexList selected = m_topicsView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QModelIndex node = selected.first();
    const core::EntryID id = EntryTreeModel::entryId(node);
    const core::Entry *entry = m_currentBook ? m_currentBook->entryById(id) : nullptr;
    if (!entry) {
        m_helpPanel1->setTopicId(0);
        m_helpPanel1->setBrowserMode(BrowserMode::BrowseOnly);
        emit statusPanelText(1, QString(), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    }
    if (id != m_helpPanel1->topicId()) {
        m_showingTopic = true;
        m_helpPanel1->setTopicId(id); // saves the previous entry when it was changed
        m_showingTopic = false;
    }
    m_helpPanel1->setBrowserMode(browserModeFor(*m_currentBook));
    m_formatBar->setHeadingPicture(entry->isHeading);
    emit statusPanelText(1, toQString(core::entryPositionText(node.row() + 1, m_model->topLevelCount())),
                         Qt::AlignLeft | Qt::AlignVCenter);
}

void LexiconFrame::updateEmptyPanel()
{
    m_emptyPanel->setVisible(m_model->topLevelCount() == 0);
}

void LexiconFrame::updateHeaderLabel()
{
    const int right = m_formatBar->isVisible() ? m_formatBar->x() - 8 : m_panel1->width() - 8;
    const int width = std::max(right - kHeaderLabelLeft, 20);
    const QString name = m_currentBook ? toQString(m_currentBook->name) : QStringLiteral("Titel");
    m_headerLabel->setText(m_headerLabel->fontMetrics().elidedText(name, Qt::ElideRight, width));
    m_headerLabel->setFixedWidth(width);
}

void LexiconFrame::frameResize()
{
    // The bar stands right above the topic panel and is as wide as the panel.
    const QPoint panelAt = m_helpPanel1->mapTo(this, QPoint(0, 0)) - m_panel1->mapTo(this, QPoint(0, 0));
    m_formatBar->setGeometry(panelAt.x(), kBarTop, m_helpPanel1->width(), kHeaderHeight - kBarTop);
    m_emptyPanel->setFixedWidth(std::max(m_topicsView->viewport()->width() - 2 * kEmptyPanelLeft, 40));
    updateHeaderLabel();
}

void LexiconFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    frameResize();
}

bool LexiconFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_helpPanel1 && (type == QEvent::Resize || type == QEvent::Move)) {
        frameResize();
    } else if (watched == m_topicsView->viewport() && type == QEvent::Resize) {
        frameResize();
    } else if ((watched == m_panel1 || watched == m_image1 || watched == m_headerLabel) &&
               type == QEvent::MouseButtonDblClick) {
        emit editPropertiesRequested();
        return true;
    } else if (watched == m_topicsView && type == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat() && m_currentBook && m_currentBook->canChange()) {
            if (key->key() == Qt::Key_Insert)
                emit editNewEntryRequested();
            else if (key->key() == Qt::Key_Delete)
                emit editDeleteEntryRequested();
        }
    } else if (watched == m_topicsView->viewport() && type == QEvent::ToolTip) {
        // A tooltip only for a title the tree cuts off.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex node = m_topicsView->indexAt(help->pos());
        if (node.isValid()) {
            const QRect rect = m_topicsView->visualRect(node);
            const int needed = m_topicsView->iconSize().width() + 12 +
                               m_topicsView->fontMetrics().horizontalAdvance(node.data().toString());
            if (rect.x() + needed <= m_topicsView->viewport()->width() && needed <= rect.width()) {
                QToolTip::hideText();
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

// ---- The topic panel's events ----------------------------------------------------------------

void LexiconFrame::helpPanel1TopicRequest(HelpPanel *sender, core::EntryID id, std::string &caption,
                                          std::string &text)
{
    caption = " ";
    text = " ";
    if (!sender) {
        // An entry-title tag inside a rendering: only the title. Recording a visit, switching the
        // book or selecting a node here would start showing another entry while the panel is
        // still rendering the first one.
        if (const core::Entry *entry = m_lexicon && id > 0 ? m_lexicon->entryOf(id) : nullptr)
            caption = entry->title;
        return;
    }

    DepthGuard guard(m_panelEventDepth);
    m_formatBar->hide();
    updateHeaderLabel();
    m_history.recordVisit(id);
    core::Book *book = m_lexicon && id > 0 ? m_lexicon->bookOf(id) : nullptr;
    const core::Entry *entry = book ? book->entryById(id) : nullptr;
    if (!entry) {
        // Nothing the user could type here would be kept.
        m_helpPanel1->setBrowserMode(BrowserMode::BrowseOnly);
        return;
    }
    if (book != m_currentBook)
        setBook(book);
    caption = entry->title;
    std::string display = core::autoLink(*m_lexicon, *book, id, entry->text);

    // Parents that were collapsed (or never expanded) open, so that the entry on display is the
    // selected node: the position counter and deleting must name this entry, not the old node.
    const QModelIndex node = revealNode(id);
    if (node.isValid()) {
        selectNode(node); // when it was not selected yet, this only sets the mode and status text
    } else if (!m_topicsView->selectionModel()->selectedIndexes().isEmpty()) {
        // The entry has no node yet (below a collapsed parent): a node left selected would name
        // another entry, and a click on it would not show that entry again.
        m_topicsView->selectionModel()->clearSelection();
        emit statusPanelText(1, QString(), Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The mode follows the entry's own book, also when no node was selected.
    m_helpPanel1->setBrowserMode(browserModeFor(*book));
    text = std::move(display);
}

void LexiconFrame::helpPanel1TopicSave(HelpPanel *, core::EntryID id, const std::string &caption,
                                       const std::string &text)
{
    // Look the entry up before switching books: topic 0 or a stale number names nothing to store.
    core::Book *book = m_lexicon && id > 0 ? m_lexicon->bookOf(id) : nullptr;
    core::Entry *entry = book ? book->entryById(id) : nullptr;
    if (!entry || !book->canChange())
        return;
    DepthGuard guard(m_panelEventDepth);
    if (book != m_currentBook)
        setBook(book);
    // The panel's markup is what the display shows; what the user left alone keeps its stored
    // bytes (the end of the text, tag spellings, entry-title tags).
    const core::TopicRequestProc titles = [this](core::EntryID tagId, std::string &tagCaption,
                                                 std::string &tagText) {
        helpPanel1TopicRequest(nullptr, tagId, tagCaption, tagText);
    };
    entry->text = core::mergeEdit(entry->text, text, titles);
    if (entry->title != caption) {
        book->setEntryTitle(book->indexOfId(id), caption);
        m_model->entryChanged(id);
        m_model->entryMoved(id);
    }
    book->markModified();
    emit entryTextSaved(id);
}

void LexiconFrame::helpPanel1TitleChange()
{
    const core::EntryID id = m_helpPanel1->topicId();
    core::Book *book = m_lexicon && id > 0 ? m_lexicon->bookOf(id) : nullptr;
    core::Entry *entry = book ? book->entryById(id) : nullptr;
    if (!entry || !book->canChange())
        return;
    if (book != m_currentBook)
        setBook(book);
    book->setEntryTitle(book->indexOfId(id), m_helpPanel1->caption());
    if (findNode(id).isValid()) {
        m_model->entryChanged(id);
        m_model->entryMoved(id);
        focusNode(findNode(id));
    }
    book->markModified();
}

void LexiconFrame::helpPanel1MouseOverLink(const std::string &hyperlink)
{
    if (!m_lexicon)
        return;
    m_statusText = core::statusTextForLink(*m_lexicon, hyperlink, m_statusText);
    // Empty: the idle handler shows the clock there again, right-aligned.
    const Qt::Alignment align = m_statusText.empty() ? Qt::AlignRight : Qt::AlignLeft;
    emit statusPanelText(3, toQString(m_statusText), align | Qt::AlignVCenter);
}

void LexiconFrame::helpPanel1Editing(EditMode) { helpPanel1SelectionChange(); }

void LexiconFrame::helpPanel1SelectionChange()
{
    const EditMode edit = m_helpPanel1->editMode();
    const bool editingText = edit == EditMode::EditText;
    bool visible = editingText;
    if (editingText) {
        const core::SelectionFormat sel = m_helpPanel1->selAttributes();
        m_formatBar->bold()->setChecked(sel.boldUniform && sel.format.style.bold);
        m_formatBar->italic()->setChecked(sel.italicUniform && sel.format.style.italic);
        const core::ParagraphFormat paragraph = m_helpPanel1->paragraph();
        m_formatBar->bullet()->setChecked(paragraph.numbering == core::Numbering::Bullet);
        switch (paragraph.alignment) {
        case core::Alignment::Left:
            m_formatBar->alignLeft()->setChecked(true);
            break;
        case core::Alignment::Center:
            m_formatBar->alignCenter()->setChecked(true);
            break;
        case core::Alignment::Right:
            m_formatBar->alignRight()->setChecked(true);
            break;
        }
    } else {
        const BrowserMode browse = m_helpPanel1->browserMode();
        visible = (edit == EditMode::EditTitle &&
                   (browse == BrowserMode::EditTitle || browse == BrowserMode::EditText ||
                    browse == BrowserMode::EditBoth)) ||
                  m_calendarMode != EditMode::NotEditing;
    }
    for (QAction *a : {m_formatBar->bold(), m_formatBar->italic(), m_formatBar->bullet(), m_formatBar->alignLeft(),
                       m_formatBar->alignCenter(), m_formatBar->alignRight()})
        a->setEnabled(editingText);
    if (visible != m_formatBar->isVisible()) {
        m_formatBar->setVisible(visible);
        frameResize();
    }
}

// ---- The formatting bar ----------------------------------------------------------------------

void LexiconFrame::afterFormatting()
{
    m_helpPanel1->setModified();
    helpPanel1SelectionChange();
}

// The panel also switches the typing style when nothing is selected, and marks and reports
// what it changed.
void LexiconFrame::boldClick() { m_helpPanel1->switchStyle(StyleSwitch::Bold); }

void LexiconFrame::italicClick() { m_helpPanel1->switchStyle(StyleSwitch::Italic); }

void LexiconFrame::alignLeftClick()
{
    m_helpPanel1->richText().setParagraphAlignment(core::Alignment::Left);
    afterFormatting();
}

void LexiconFrame::alignCenterClick()
{
    m_helpPanel1->richText().setParagraphAlignment(core::Alignment::Center);
    afterFormatting();
}

void LexiconFrame::alignRightClick()
{
    m_helpPanel1->richText().setParagraphAlignment(core::Alignment::Right);
    afterFormatting();
}

void LexiconFrame::bulletClick()
{
    m_helpPanel1->richText().setParagraphNumbering(m_formatBar->bullet()->isChecked() ? core::Numbering::Bullet
                                                                                     : core::Numbering::None);
    afterFormatting();
}

void LexiconFrame::entryTypeClick() { setEntryKind(-1); }
void LexiconFrame::titel1Click() { setEntryKind(1); }
void LexiconFrame::eintrag1Click() { setEntryKind(0); }

void LexiconFrame::setEntryKind(int kind)
{
    const core::EntryID id = m_helpPanel1->topicId();
    core::Entry *entry = m_currentBook ? m_currentBook->entryById(id) : nullptr;
    if (!entry || !m_currentBook->canChange())
        return;
    entry->isHeading = kind < 0 ? !entry->isHeading : kind == 1;
    m_currentBook->markModified();
    if (findNode(id).isValid()) {
        m_model->entryChanged(id);
        m_model->entryMoved(id); // a heading moves up among the headings
        focusNode(findNode(id));
    }
    m_formatBar->setHeadingPicture(entry->isHeading);
}

void LexiconFrame::toolButton2Click()
{
    if (!m_calendar) {
        // A raised box around the calendar, in the application's colours rather than the
        // panel's tooltip yellow, so that it reads as a pop-up over the text.
        m_calendarBox = new QFrame(m_helpPanel1);
        m_calendarBox->setObjectName(QStringLiteral("CalendarBox"));
        m_calendarBox->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        m_calendarBox->setPalette(QApplication::palette());
        m_calendarBox->setAutoFillBackground(true);
        m_calendarBox->hide();
        auto *boxLayout = new QVBoxLayout(m_calendarBox);
        boxLayout->setContentsMargins(2, 2, 2, 2);
        m_calendar = new QCalendarWidget(m_calendarBox);
        m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
        m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
        m_calendar->setGridVisible(false);
        m_calendar->setAutoFillBackground(true);
        boxLayout->addWidget(m_calendar);
        m_calendarBox->resize(m_calendarBox->sizeHint().expandedTo(QSize(240, 190)));
        m_calendarBox->move(152, 0);
        connect(m_calendar, &QCalendarWidget::activated, this, &LexiconFrame::monthCalendar1DblClick);
    }
    m_calendar->setSelectedDate(QDate::currentDate());
    const int left = std::max(0, std::min(m_helpPanel1->width() - m_calendarBox->width(), m_calendarBox->x()));
    m_calendarBox->move(left, 0);
    m_calendarBox->show();
    m_calendarBox->raise();
    m_calendarMode = m_helpPanel1->editMode();
    m_calendar->setFocus();
    helpPanel1SelectionChange();
}

void LexiconFrame::monthCalendar1DblClick()
{
    if (!m_calendar)
        return;
    const std::string date = dateText(m_calendar->selectedDate());
    const EditMode mode = m_calendarMode;
    const BrowserMode browse = m_helpPanel1->browserMode();
    // Only into an entry that may be changed: the calendar can be opened from the main window too.
    if (mode == EditMode::EditTitle) {
        if (mayEditTitle(browse))
            m_helpPanel1->insertTitleText(date);
    } else if (mayEditText(browse)) {
        m_helpPanel1->insertText(date);
    }
    monthCalendar1Exit();
    m_helpPanel1->setEditMode(mode); // gives the focus back to the title or the text
}

void LexiconFrame::monthCalendar1Exit()
{
    m_calendarMode = EditMode::NotEditing;
    if (m_calendarBox)
        m_calendarBox->hide();
    helpPanel1SelectionChange();
}

void LexiconFrame::toolButton3Click()
{
    if (!mayEditText(m_helpPanel1->browserMode()))
        return;
    NewLinkForm form(this);
    const bool accepted = m_runLinkDialog ? m_runLinkDialog(form) : form.exec() == QDialog::Accepted;
    if (accepted)
        m_helpPanel1->insertLink(toCp1252(form.linkText()), toCp1252(form.linkTarget()));
}

} // namespace kiv::app
