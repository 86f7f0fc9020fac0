#include "entrytreemodel.h"

#include "app/topic/qtcodec.h"
#include "core/engine/book.h"

#include <QMimeData>

namespace kiv::app {

EntryTreeModel::EntryTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_entryIcon(QStringLiteral(":/icons/entry.svg")),
      m_headingIcon(QStringLiteral(":/icons/heading.svg"))
{
}

void EntryTreeModel::setBook(core::Book *book)
{
    beginResetModel();
    m_fetched.clear();
    m_index.setBook(book);
    endResetModel();
}

core::EntryID EntryTreeModel::entryId(const QModelIndex &index)
{
    return index.isValid() ? static_cast<core::EntryID>(index.internalId()) : 0;
}

QModelIndex EntryTreeModel::nodeOf(core::EntryID id) const
{
    const std::vector<core::EntryID> path = m_index.pathTo(id);
    if (path.empty())
        return {};
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (!childrenFetched(path[i]))
            return {};
    return createIndex(m_index.rowOf(id), 0, static_cast<quintptr>(id));
}

QModelIndex EntryTreeModel::appendEntry(core::EntryID id)
{
    core::Book *book = m_index.book();
    const core::Entry *entry = book ? book->entryById(id) : nullptr;
    if (!entry)
        return {};
    const core::StructEntry *s = core::asStruct(*entry);
    const core::EntryID parentId = s && book->entryById(s->parent) ? s->parent : 0;

    if (parentId == 0) {
        const int row = m_index.topLevelCount();
        beginInsertRows({}, row, row);
        m_index.appendEntry(id);
        endInsertRows();
    } else if (childrenFetched(parentId)) {
        // The child lists were made before the entry was appended, so the count is the old one.
        const QModelIndex parentNode = nodeOf(parentId);
        const int row = m_index.childCount(parentId);
        if (parentNode.isValid())
            beginInsertRows(parentNode, row, row);
        m_index.appendEntry(id);
        if (parentNode.isValid())
            endInsertRows();
    } else {
        // Nothing may ask the index about children before this: child lists made now would hold
        // the new entry already, and the index would then leave the parent without its mark.
        m_index.appendEntry(id);
        if (const QModelIndex parentNode = nodeOf(parentId); parentNode.isValid())
            emit dataChanged(parentNode, parentNode); // it may have gained its expand button
        // Its children appear when it is expanded; the new entry is among them.
    }
    return nodeOf(id);
}

void EntryTreeModel::forgetFetched(core::EntryID id)
{
    // A node that comes back later starts collapsed, its children not fetched, like a new one.
    if (m_fetched.erase(id) == 0)
        return;
    for (int row = 0; row < m_index.childCount(id); ++row)
        forgetFetched(m_index.childAt(id, row));
}

void EntryTreeModel::removeEntry(core::EntryID id)
{
    const QModelIndex node = nodeOf(id);
    forgetFetched(id);
    if (!node.isValid()) {
        m_index.removeEntry(id); // no node in the view; the index forgets it all the same
        return;
    }
    beginRemoveRows(node.parent(), node.row(), node.row());
    m_index.removeEntry(id);
    endRemoveRows();
}

QModelIndex EntryTreeModel::restoreEntry(core::EntryID id)
{
    const core::EntryTreeIndex::Place place = m_index.restoredPlaceOf(id);
    const QModelIndex parentNode = place.parent != 0 ? nodeOf(place.parent) : QModelIndex();
    const bool announce = place.row >= 0 && (place.parent == 0 || (parentNode.isValid() && childrenFetched(place.parent)));
    if (announce)
        beginInsertRows(parentNode, place.row, place.row);
    m_index.restoreEntry(id);
    if (announce)
        endInsertRows();
    else if (parentNode.isValid())
        emit dataChanged(parentNode, parentNode); // it may have gained its expand button
    if (place.parent == 0 && place.row >= 0)
        entryMoved(id);
    return nodeOf(id);
}

void EntryTreeModel::entryMoved(core::EntryID id)
{
    if (!m_index.book())
        return;
    const int to = m_index.sortedRowOf(id);
    if (to < 0) {
        // A sub-entry keeps its place; the top level is sorted only when it is out of order.
        if (m_index.parentOf(id) == 0 || !m_index.topLevelInOrder())
            sortTopLevel();
        return;
    }
    const int from = m_index.rowOf(id);
    if (from == to)
        return;
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_index.moveTopLevel(from, to);
    endMoveRows();
}

void EntryTreeModel::sortTopLevel()
{
    if (!m_index.book())
        return;
    emit layoutAboutToBeChanged({QPersistentModelIndex()}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    m_index.sortTopLevel();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before) {
        const core::EntryID id = entryId(index);
        const int row = m_index.rowOf(id);
        after.append(row >= 0 ? createIndex(row, index.column(), static_cast<quintptr>(id)) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({QPersistentModelIndex()}, QAbstractItemModel::VerticalSortHint);
}

void EntryTreeModel::entryChanged(core::EntryID id)
{
    const QModelIndex node = nodeOf(id);
    if (node.isValid())
        emit dataChanged(node, node, {Qt::DisplayRole, Qt::DecorationRole, Qt::ToolTipRole});
}

QModelIndex EntryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    core::EntryID id = 0;
    if (!parent.isValid())
        id = m_index.topLevelAt(row);
    else if (childrenFetched(entryId(parent)))
        id = m_index.childAt(entryId(parent), row);
    return id ? createIndex(row, 0, static_cast<quintptr>(id)) : QModelIndex();
}

QModelIndex EntryTreeModel::parent(const QModelIndex &child) const
{
    const core::EntryID parentId = m_index.parentOf(entryId(child));
    if (parentId == 0)
        return {};
    const int row = m_index.rowOf(parentId);
    return row >= 0 ? createIndex(row, 0, static_cast<quintptr>(parentId)) : QModelIndex();
}

int EntryTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_index.topLevelCount();
    if (parent.column() != 0)
        return 0;
    const core::EntryID id = entryId(parent);
    return childrenFetched(id) ? m_index.childCount(id) : 0;
}

int EntryTreeModel::columnCount(const QModelIndex &) const { return 1; }

bool EntryTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return m_index.topLevelCount() > 0;
    if (parent.column() != 0)
        return false;
    // The mark, not the count: an entry whose children were all deleted keeps its button.
    return m_index.hasChildrenMark(entryId(parent));
}

bool EntryTreeModel::canFetchMore(const QModelIndex &parent) const
{
    return parent.isValid() && !childrenFetched(entryId(parent)) && m_index.hasChildrenMark(entryId(parent));
}

void EntryTreeModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const core::EntryID id = entryId(parent);
    const int count = m_index.childCount(id);
    if (count > 0)
        beginInsertRows(parent, 0, count - 1);
    m_fetched.insert(id);
    if (count > 0)
        endInsertRows();
}

QVariant EntryTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_index.book())
        return {};
    const core::EntryID id = entryId(index);
    const core::Entry *entry = m_index.book()->entryById(id);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return entry ? toQString(entry->title) : QString();
    case Qt::DecorationRole:
        return entry && entry->isHeading ? m_headingIcon : m_entryIcon;
    case EntryIdRole:
        return id;
    default:
        return {};
    }
}

Qt::ItemFlags EntryTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_dragEnabled)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList EntryTreeModel::mimeTypes() const { return {kEntryMimeType}; }

QMimeData *EntryTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || !m_dragEnabled)
        return nullptr;
    auto *mime = new QMimeData;
    mime->setData(kEntryMimeType, QByteArray::number(entryId(indexes.first())));
    return mime;
}

// The shell moves the entry when it is dropped on a book and then takes the node out itself;
// Qt must not remove rows after a move, so removeRows keeps its default refusal.
Qt::DropActions EntryTreeModel::supportedDragActions() const
{
    return m_dragEnabled ? Qt::MoveAction : Qt::IgnoreAction;
}

Qt::DropActions EntryTreeModel::supportedDropActions() const { return Qt::IgnoreAction; }

} // namespace kiv::app
