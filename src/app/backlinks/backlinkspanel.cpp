/*
 * Shows which entries link to a given entry: a heading label over a three-column tree with one row
 * per source entry. showFor rebuilds the rows from core::backlinkRows only when the target or the
 * index generation differs from the last call. Each row stores its source EntryID under kIdRole,
 * and activate reads it back to emit entryActivated. The third column holds a rich-text label per
 * row with the mentioned word in bold, while its tooltip gives the same excerpt as plain text.
 */
#include "backlinkspanel.h"

#include "app/topic/qtcodec.h"
#include "core/backlinks/backlinkindex.h"
#include "core/backlinks/backlinkrows.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kiv::app {
namespace {

// Column 0 of each row keeps the source EntryID under this role; activate reads it back.
constexpr int kIdRole = Qt::UserRole;

} // namespace

BacklinksPanel::BacklinksPanel(SymbolIconFn symbolIcon, QWidget *parent)
    : QWidget(parent), m_symbolIcon(std::move(symbolIcon))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    m_heading = new QLabel(this);
    column->addWidget(m_heading);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("Buch"), QStringLiteral("Eintrag"), QStringLiteral("Stelle")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(true);
    column->addWidget(m_list, 1);
    // itemClicked is connected too, so a single click already asks for the entry, not only
    // activation.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { activate(item); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { activate(item); });
}

void BacklinksPanel::showFor(const core::Lexicon &lexicon, const core::BacklinkIndex &index, core::EntryID target,
                             std::uint64_t indexGeneration)
{
    // m_shown starts at -1, so the first call always rebuilds, even for target 0.
    if (target == m_shown && indexGeneration == m_generation)
        return;
    // These are stored before the readiness check, so a panel showing "wird erstellt" keeps it
    // until a call comes with another target or generation.
    m_shown = target;
    m_generation = indexGeneration;
    m_list->clear();
    if (!index.isReady()) {
        m_heading->setText(QStringLiteral("Erw\u00E4hnt in: wird erstellt..."));
        return;
    }
    const std::vector<core::BacklinkRow> rows =
        target > 0 ? core::backlinkRows(lexicon, index, target) : std::vector<core::BacklinkRow>();
    // One row gives "Erwähnt in 1 Eintrag", three give "Erwähnt in 3 Einträgen".
    m_heading->setText(rows.empty() ? QStringLiteral("Erw\u00E4hnt in: keinem Eintrag")
                                    : QStringLiteral("Erw\u00E4hnt in %1 %2")
                                          .arg(rows.size())
                                          .arg(rows.size() == 1 ? QStringLiteral("Eintrag")
                                                                : QStringLiteral("Eintr\u00E4gen")));
    for (const core::BacklinkRow &row : rows) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setIcon(0, m_symbolIcon(row.symbol));
        item->setText(0, toQString(row.bookName));
        item->setText(1, toQString(row.title));
        item->setData(0, kIdRole, row.source);
        // Each piece is escaped on its own, so only the inserted b tags act as markup.
        const QString excerpt = toQString(row.before).toHtmlEscaped() + QStringLiteral("<b>") +
                                toQString(row.word).toHtmlEscaped() + QStringLiteral("</b>") +
                                toQString(row.after).toHtmlEscaped();
        item->setToolTip(2, toQString(row.before + row.word + row.after));
        auto *label = new QLabel(excerpt, m_list);
        label->setTextFormat(Qt::RichText);
        // Clicks pass through the label to the tree, so the row still gets selected and activated.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_list->setItemWidget(item, 2, label);
    }
    // Only the first two columns fit their text; the stretched last column takes the rest.
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
}

void BacklinksPanel::activate(QTreeWidgetItem *item)
{
    if (item)
        emit entryActivated(item->data(0, kIdRole).toInt());
}

} // namespace kiv::app
