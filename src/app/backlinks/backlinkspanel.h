#pragma once

#include "core/engine/entryid.h"

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace kiv::core {
class BacklinkIndex;
class Lexicon;
} // namespace kiv::core

namespace kiv::app {

// "Erwähnt in": one row per entry that links to the entry on display, with its book's symbol and
// name, its title and a few words around the first mention, the word in bold. Activating a row
// asks for that entry to be shown.
class BacklinksPanel : public QWidget {
    Q_OBJECT

public:
    using SymbolIconFn = std::function<QIcon(std::int32_t symbol)>;

    explicit BacklinksPanel(SymbolIconFn symbolIcon, QWidget *parent = nullptr);

    // Shows the rows for `target` (0: none). Cheap when nothing changed since the last call.
    void showFor(const core::Lexicon &lexicon, const core::BacklinkIndex &index, core::EntryID target,
                 std::uint64_t indexGeneration);
    QTreeWidget *list() const { return m_list; }

signals:
    void entryActivated(core::EntryID id);

private:
    void activate(QTreeWidgetItem *item);

    SymbolIconFn m_symbolIcon;
    QLabel *m_heading = nullptr;
    QTreeWidget *m_list = nullptr;
    core::EntryID m_shown = -1;
    std::uint64_t m_generation = 0;
};

} // namespace kiv::app
