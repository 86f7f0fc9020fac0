/*
 * Tests DeleteUndo on a small structured book. `record` takes the book together with what
 * `deleteEntry` returned. `canUndo` tells whether that delete can still be taken back, and `undo`
 * restores it and returns the id of the deleted entry, or 0. Only the last recorded delete is
 * kept, and it can be undone once.
 */
#include "core/bookview/deleteundo.h"
#include "core/engine/book.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kiv::core;

namespace {

// A structured book: 0 "Lissabon" with 1 "Alfama" (with 2 "Gasse"); 3 "Bern".
std::unique_ptr<Book> places()
{
    // Each row names its parent by list index, and a parent always comes before its children, so
    // `idOfIndex` already has an entry to point at.
    auto book = std::make_unique<Book>();
    book->structured = true;
    const std::pair<const char *, int> rows[] = {{"Lissabon", -1}, {"Alfama", 0}, {"Gasse", 1}, {"Bern", -1}};
    for (const auto &[title, parent] : rows) {
        auto e = book->makeEntry();
        e->title = title;
        if (parent >= 0)
            asStruct(*e)->parent = book->idOfIndex(parent);
        EXPECT_TRUE(book->addEntry(std::move(e)).ok());
    }
    book->indexRange(0, 99);
    // Cleared so that the first test can see that `undo` itself marks the book modified.
    book->modified = false;
    return book;
}

} // namespace

TEST(DeleteUndo, bringsTheSubtreeBackWithItsTerms)
{
    auto book = places();
    DeleteUndo undo;
    EXPECT_FALSE(undo.canUndo());
    // Deleting Alfama takes its child Gasse with it; `record` needs the book and `deleteEntry`'s
    // result together.
    undo.record(*book, book->deleteEntry(book->entryAt(1)));
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undo(), book->idOfIndex(1));
    EXPECT_FALSE(book->entryAt(1)->deleted);
    EXPECT_FALSE(book->entryAt(2)->deleted);
    EXPECT_EQ(asStruct(*book->entryAt(1))->parent, book->idOfIndex(0));
    // `findTerm` finds the restored sub-entry again by its title in capitals, so its term is back
    // in the book too.
    EXPECT_EQ(book->findTerm("GASSE"), book->idOfIndex(2));
    EXPECT_TRUE(book->modified);
    EXPECT_FALSE(undo.canUndo()); // once
}

TEST(DeleteUndo, onlyTheLastDeleteAndNothingAfterTheBookWentOrWasReloaded)
{
    auto book = places();
    DeleteUndo undo;
    undo.record(*book, book->deleteEntry(book->entryAt(3)));
    undo.record(*book, book->deleteEntry(book->entryAt(2)));
    EXPECT_EQ(undo.undo(), book->idOfIndex(2));
    // Bern, deleted first, stays deleted, because the second `record` replaced the first.
    EXPECT_TRUE(book->entryAt(3)->deleted);

    undo.record(*book, book->deleteEntry(book->entryAt(0)));
    // Once the book is marked removed, the recorded delete can no longer be undone, and `undo`
    // returns 0.
    book->removed = true;
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.undo(), 0);
    book->removed = false;

    undo.record(*book, book->deleteEntry(book->entryAt(1)));
    book->clear(); // a reload makes new entries at the same places
    auto e = book->makeEntry();
    e->title = "neu";
    (void)book->addEntry(std::move(e));
    (void)book->addEntry(book->makeEntry());
    // The reloaded entry at the recorded place is made to look deleted, yet `canUndo` stays false,
    // so the record does not rest on the place alone.
    book->entryAt(1)->deleted = true;
    EXPECT_FALSE(undo.canUndo());
}

TEST(DeleteUndo, entryWhoseParentWentSinceComesBackAtTheTopLevel)
{
    auto book = places();
    DeleteUndo undo;
    undo.record(*book, book->deleteEntry(book->entryAt(2)));
    // This takes Alfama with it, so Gasse's parent is deleted by the time `undo` runs.
    book->deleteEntry(book->entryAt(0)); // the parent's parent, without recording
    EXPECT_EQ(undo.undo(), book->idOfIndex(2));
    EXPECT_FALSE(book->entryAt(2)->deleted);
    // A parent of 0 is the top level.
    EXPECT_EQ(asStruct(*book->entryAt(2))->parent, 0);
}
