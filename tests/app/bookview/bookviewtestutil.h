#pragma once

#include "app/bookview/entrytreemodel.h"
#include "app/bookview/lexiconframe.h"
#include "app/topic/qtcodec.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <QStringList>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kiv::test {

// One entry of a test book: title, text, heading flag and (structured books) parent position + 1.
struct EntryFields {
    std::string title;
    std::string text = "";
    bool heading = false;
    int parent = 0; // position of the parent in the book + 1; 0 for the top level
};

inline core::Book &addBook(core::Lexicon &lexicon, const std::string &name, const std::vector<EntryFields> &entries,
                           bool structured = false)
{
    auto book = std::make_unique<core::Book>();
    book->name = name;
    book->structured = structured;
    core::Book &added = lexicon.addBook(std::move(book));
    for (const EntryFields &item : entries) {
        auto entry = added.makeEntry();
        entry->title = item.title;
        entry->text = item.text;
        entry->isHeading = item.heading;
        if (item.parent != 0)
            core::asStruct(*entry)->parent = added.idOfIndex(item.parent - 1);
        EXPECT_TRUE(added.addEntry(std::move(entry)).ok());
    }
    added.modified = false;
    return added;
}

inline void indexAll(core::Lexicon &lexicon)
{
    while (!lexicon.indexingDone())
        lexicon.indexStep();
}

// The titles of the rows below `parent`, as the tree shows them.
inline std::vector<std::string> rowTitles(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    std::vector<std::string> titles;
    for (int row = 0; row < model.rowCount(parent); ++row)
        titles.push_back(app::toCp1252(model.index(row, 0, parent).data().toString()));
    return titles;
}

} // namespace kiv::test
