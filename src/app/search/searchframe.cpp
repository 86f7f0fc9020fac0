#include "searchframe.h"

#include "app/topic/qtcodec.h"
#include "core/search/searchcase.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv::app {
namespace {

constexpr int kIdRole = Qt::UserRole;

// Menu and button captions read "&" as a mnemonic; book names and categories are shown as typed.
QString menuText(const std::string &cp1252) { return toQString(cp1252).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The scope button's arrow and the close button's cross, drawn in the text colour so they follow
// the style's palette.
QIcon drawnIcon(const QPalette &palette, bool cross)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap pixmap(QSize(10, 10) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette.color(QPalette::WindowText);
    if (cross) {
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
        painter.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        const QPointF triangle[] = {QPointF(1, 3), QPointF(9, 3), QPointF(5, 8)};
        painter.drawPolygon(triangle, 3);
    }
    return QIcon(pixmap);
}

QIcon bookPicture(int symbol)
{
    return QIcon(QStringLiteral(":/icons/book-%1.svg").arg(std::clamp(symbol, 0, 5)));
}

// Shows the search as running while the scan blocks the window: the edit takes the button
// colour (as the bar always did) and the pointer turns busy.
class BusyScope {
public:
    explicit BusyScope(QLineEdit *edit) : m_edit(edit), m_palette(edit->palette())
    {
        QPalette busy = m_palette;
        busy.setColor(QPalette::Base, m_palette.color(QPalette::Button));
        m_edit->setPalette(busy);
        m_edit->repaint();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyScope()
    {
        QApplication::restoreOverrideCursor();
        m_edit->setPalette(m_palette);
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    QLineEdit *m_edit;
    QPalette m_palette;
};

} // namespace

SearchFrame::SearchFrame(QWidget *parent) : QFrame(parent)
{
    buildUi();
}

SearchFrame::~SearchFrame() = default;

void SearchFrame::buildUi()
{
    setMinimumSize(300, 120);

    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setFixedHeight(39);
    auto *header = new QHBoxLayout(m_panel1);
    header->setContentsMargins(8, 0, 4, 0);
    header->setSpacing(4);

    m_image1 = new QLabel(m_panel1);
    m_image1->setPixmap(QIcon(QStringLiteral(":/icons/search.svg")).pixmap(16, 16));
    m_image1->setFixedSize(16, 16);
    header->addWidget(m_image1);
    header->addSpacing(12);

    m_label1 = new QLabel(tr("Suche"), m_panel1);
    QFont bold = m_label1->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    m_label1->setFont(bold);
    header->addWidget(m_label1);
    header->addSpacing(12);

    m_edit1 = new QLineEdit(m_panel1);
    m_edit1->setObjectName(QStringLiteral("Edit1"));
    m_edit1->setMinimumWidth(60);
    header->addWidget(m_edit1, 1);

    // The scope: a flat button whose arrow stands right of the caption, with its menu below.
    m_searchWhere = new QToolButton(m_panel1);
    m_searchWhere->setObjectName(QStringLiteral("SearchWhere"));
    m_searchWhere->setAutoRaise(true);
    m_searchWhere->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_searchWhere->setLayoutDirection(Qt::RightToLeft);
    m_searchWhere->setIcon(drawnIcon(palette(), false));
    m_searchWhere->setIconSize(QSize(10, 10));
    m_searchWhere->setText(menuText(core::allBooksCaption()));
    m_searchWhere->setToolTip(tr("Wo gesucht wird"));
    header->addWidget(m_searchWhere);

    m_searchWhereMenu = new QMenu(this);
    m_searchAllBooks = m_searchWhereMenu->addAction(menuText(core::allBooksCaption()));
    m_searchCurrentSection = m_searchWhereMenu->addAction(QString());
    m_searchCurrentBook = m_searchWhereMenu->addAction(QString());
    m_searchCurrentSection->setVisible(false);
    m_searchCurrentBook->setVisible(false);
    connect(m_searchWhereMenu, &QMenu::aboutToShow, this, &SearchFrame::searchWhereMenuPopup);
    connect(m_searchAllBooks, &QAction::triggered, this, [this] { setScope(core::SearchScope::AllBooks); });
    connect(m_searchCurrentSection, &QAction::triggered, this, [this] { setScope(core::SearchScope::Category); });
    connect(m_searchCurrentBook, &QAction::triggered, this, [this] { setScope(core::SearchScope::Book); });
    connect(m_searchWhere, &QToolButton::clicked, this, &SearchFrame::searchWhereClick);

    m_startButton = new QPushButton(tr("Start !"), m_panel1);
    m_startButton->setObjectName(QStringLiteral("StartButton"));
    m_startButton->setMinimumWidth(60);
    m_startButton->setDefault(true);
    header->addWidget(m_startButton);
    connect(m_startButton, &QPushButton::clicked, this, &SearchFrame::startButtonClick);
    // The bar is no dialog, so Enter in the edit is wired to the default button by hand.
    connect(m_edit1, &QLineEdit::returnPressed, this, &SearchFrame::startButtonClick);

    m_closeButton = new QToolButton(m_panel1);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setFixedSize(18, 18);
    m_closeButton->setIcon(drawnIcon(palette(), true));
    m_closeButton->setIconSize(QSize(10, 10));
    m_closeButton->setToolTip(tr("Suche schlie\u00DFen"));
    header->addWidget(m_closeButton);
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });

    m_bevel1 = new QFrame(this);
    m_bevel1->setFrameShape(QFrame::HLine);
    m_bevel1->setFrameShadow(QFrame::Sunken);
    m_bevel1->hide();

    m_listView1 = new QTreeWidget(this);
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->setColumnCount(2);
    m_listView1->setHeaderLabels({tr("Buch"), tr("Eintrag")});
    m_listView1->setColumnWidth(0, 200);
    m_listView1->setColumnWidth(1, 200);
    m_listView1->setRootIsDecorated(false);
    m_listView1->setUniformRowHeights(true);
    m_listView1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView1->setAllColumnsShowFocus(true);
    m_listView1->setIconSize(QSize(16, 16));
    m_listView1->header()->setSectionsClickable(false);
    m_listView1->header()->setSectionsMovable(false);
    // The selected hit stays marked while the user reads the entry in the topic panel.
    QPalette palette = m_listView1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    m_listView1->setPalette(palette);
    m_listView1->hide();
    m_listView1->viewport()->installEventFilter(this);
    connect(m_listView1, &QTreeWidget::itemSelectionChanged, this, &SearchFrame::listView1Change);
    connect(m_listView1, &QTreeWidget::itemClicked, this, &SearchFrame::listView1Click);

    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setTextFormat(Qt::PlainText); // the typed text is shown as typed, never as markup
    m_label2->setWordWrap(true);
    m_label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Below the edit, where the eye already is; hidden with its margins while hits are listed.
    m_messageBox = new QWidget(this);
    auto *message = new QHBoxLayout(m_messageBox);
    message->setContentsMargins(105, 5, 8, 5);
    message->addWidget(m_label2);
    m_messageBox->hide();

    auto *body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_listView1, 1);
    body->addWidget(m_messageBox);
    body->addStretch(0);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(m_panel1);
    frame->addWidget(m_bevel1);
    frame->addLayout(body, 1);
}

core::Book *SearchFrame::currentBook() const { return m_currentBook ? m_currentBook() : nullptr; }

void SearchFrame::focusSearchText()
{
    m_edit1->setFocus(Qt::ShortcutFocusReason);
    m_edit1->selectAll();
}

void SearchFrame::searchWhereClick()
{
    // Right-aligned: the menu's top-right corner at the button's bottom-right corner. The items
    // are set first, as the menu's width depends on them.
    searchWhereMenuPopup();
    const QPoint bottomRight = m_searchWhere->mapToGlobal(QPoint(m_searchWhere->width(), m_searchWhere->height()));
    m_searchWhereMenu->popup(bottomRight - QPoint(m_searchWhereMenu->sizeHint().width(), 0));
}

void SearchFrame::searchWhereMenuPopup()
{
    const core::Book *current = currentBook();
    m_searchCurrentBook->setVisible(current != nullptr);
    m_searchCurrentSection->setVisible(current != nullptr);
    if (current) {
        m_searchCurrentBook->setText(menuText(core::bookScopeMenuCaption(*current)));
        m_searchCurrentSection->setText(menuText(core::categoryScopeMenuCaption(*current)));
    }
}

void SearchFrame::setScope(core::SearchScope scope)
{
    m_scope = scope;
    // Without a current book the button keeps its caption; the search then finds nothing.
    if (const auto caption = core::scopeButtonCaption(scope, currentBook()))
        m_searchWhere->setText(menuText(*caption));
}

void SearchFrame::startButtonClick()
{
    const QString typed = m_edit1->text();
    core::SearchResult result;
    {
        BusyScope busy(m_edit1);
        m_filling = true;
        m_listView1->clear();
        m_filling = false;
        bool lossless = true;
        const std::string text = toCp1252(typed, '?', &lossless);
        m_searchText = core::upperSearch(text);
        // A character that no book can hold occurs nowhere; "?" in its place would match.
        if (m_lexicon && lossless)
            result = core::searchLibrary(*m_lexicon, currentBook(), m_scope, text);
        m_lastMatches = result.matches;
        showRows(result);
    }
    if (result.empty()) {
        m_listView1->hide();
        m_bevel1->hide();
        m_label2->setText(tr("keine Fundstellen f\u00FCr \"%1\"").arg(typed));
        m_messageBox->show();
        return;
    }
    m_messageBox->hide();
    m_bevel1->show();
    m_listView1->show();
    m_listView1->setFocus(Qt::OtherFocusReason);
    // Selecting the first row opens its hit.
    QTreeWidgetItem *first = m_listView1->topLevelItem(0);
    m_listView1->setCurrentItem(first);
    m_listView1->scrollToItem(first);
}

void SearchFrame::showRows(const core::SearchResult &result)
{
    m_filling = true;
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(result.rows.size()));
    // The rows come in display order already; the list's own sorting would compare by locale.
    for (const core::SearchRow &row : result.rows) {
        auto *item = new QTreeWidgetItem({toQString(row.bookName), toQString(row.title)});
        item->setIcon(0, bookPicture(row.symbol));
        item->setData(0, kIdRole, row.id);
        items.append(item);
    }
    m_listView1->addTopLevelItems(items);
    m_filling = false;
}

bool SearchFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listView1->viewport() && event->type() == QEvent::MouseButtonPress)
        m_selectionSerialAtPress = m_selectionSerial;
    return QFrame::eventFilter(watched, event);
}

void SearchFrame::listView1Change()
{
    if (m_filling)
        return;
    ++m_selectionSerial;
    openSelectedHit();
}

void SearchFrame::listView1Click()
{
    // A click on another row changed the selection, which opened the hit already.
    if (m_selectionSerial != m_selectionSerialAtPress)
        return;
    openSelectedHit();
}

void SearchFrame::openSelectedHit()
{
    const QList<QTreeWidgetItem *> selected = m_listView1->selectedItems();
    if (selected.isEmpty())
        return;
    const core::EntryID id = selected.front()->data(0, kIdRole).toInt();
    // The rows outlive the search: an entry deleted or a book removed since then is not shown
    // again, or the user could go on editing what is gone.
    const core::Book *book = m_lexicon ? m_lexicon->bookOf(id) : nullptr;
    const core::Entry *entry = m_lexicon ? m_lexicon->entryOf(id) : nullptr;
    if (!book || book->removed || !entry || entry->deleted)
        return;
    emit openHit(id, m_searchText);
    // Showing the entry may have moved the focus into the topic panel.
    if (m_listView1->isVisible())
        m_listView1->setFocus(Qt::OtherFocusReason);
}

} // namespace kiv::app
