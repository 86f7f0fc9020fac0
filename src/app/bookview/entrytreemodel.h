#pragma once

#include "core/bookview/entrytreeindex.h"
#include "core/engine/entryid.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <unordered_set>

namespace kiv::core {
class Book;
}

namespace kiv::app {

// The entry tree of one book for a QTreeView: one column, the entry's title and picture.
//
// The rows come from EntryTreeIndex: the top level in tree order, children in list order. The
// children of a node are fetched when the view first expands it (canFetchMore / fetchMore), so
// that nodes below a never-expanded entry do not exist yet, as in a tree filled on demand.
// Each index carries its EntryID as internal id.
//
// The book's entries must only change through appendEntry / removeEntry / restoreEntry /
// sortTopLevel / entryMoved / entryChanged (or be followed by setBook), so that the index and the
// view stay in step: every row that comes, goes or moves is announced to the view.
class EntryTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    static constexpr int EntryIdRole = Qt::UserRole + 1;
    // What a dragged entry carries: its EntryID in decimal.
    static inline const QString kEntryMimeType = QStringLiteral("application/x-kiv-entry");

    explicit EntryTreeModel(QObject *parent = nullptr);

    void setBook(core::Book *book);
    core::Book *book() const { return m_index.book(); }
    const core::EntryTreeIndex &treeIndex() const { return m_index; }

    static core::EntryID entryId(const QModelIndex &index);
    // The existing node of an entry, invalid when the tree has none (yet).
    QModelIndex nodeOf(core::EntryID id) const;
    // Whether the view has fetched the children of the entry's node.
    bool childrenFetched(core::EntryID id) const { return m_fetched.count(id) > 0; }
    int topLevelCount() const { return m_index.topLevelCount(); }

    // After an entry was appended to the book: its node goes to the end of its level (a sub-entry
    // below a parent whose children are not fetched yet appears when the parent is expanded).
    // Returns the new node, or an invalid index when it has none yet.
    QModelIndex appendEntry(core::EntryID id);
    // After an entry was deleted: takes its node and the nodes below out.
    void removeEntry(core::EntryID id);
    // After deleted entries came back: the node of `id` (and those below) returns, a top-level
    // node at its sorted place. Returns the node, or an invalid index when it has none yet.
    QModelIndex restoreEntry(core::EntryID id);
    // After a title or kind changed: sorts the top level; selection and current node follow.
    void sortTopLevel();
    // After the title or kind of one entry changed: moves its node to its sorted place, which
    // costs a binary search rather than a sort of the whole level.
    void entryMoved(core::EntryID id);
    // Repaints the node of an entry whose title or kind changed.
    void entryChanged(core::EntryID id);

    // Dragging entries out of the tree is allowed only while the book can be changed.
    void setDragEnabled(bool enabled) { m_dragEnabled = enabled; }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    void forgetFetched(core::EntryID id);

    core::EntryTreeIndex m_index;
    // Entries whose children the view has fetched; children exist only below them.
    std::unordered_set<core::EntryID> m_fetched;
    bool m_dragEnabled = false;
    QIcon m_entryIcon;
    QIcon m_headingIcon;
};

} // namespace kiv::app
