/*
 * Tests saving split into steps. SaveAll::prepare snapshots the modified books on the caller's
 * side, counts them as saved and asks for missing names. SaveAll::write writes the snapshots, and
 * SaveAll::finish reports the result, marks failed books modified again and records fileSize.
 * SaveWorker runs handed-in batches on its own thread in order and reports each one. Every test
 * edits the live book after preparing, so the files show that only the snapshot state is written.
 */
#include "core/engine/lexicon.h"
#include "core/shell/saveall.h"
#include "core/shell/saveworker.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace kiv::core;
using kiv::test::readFile;
using kiv::test::TempDir;

namespace {

// The parent is set only when makeEntry gave a structured entry. The returned reference is to the
// entry the book now owns.
Entry &add(Book &book, const std::string &title, const std::string &text, EntryID parent = 0)
{
    auto e = book.makeEntry();
    e->title = title;
    e->text = text;
    if (StructEntry *s = asStruct(*e))
        s->parent = parent;
    Entry &ref = *e;
    EXPECT_TRUE(book.addEntry(std::move(e)));
    return ref;
}

// A structured book with every kind of field the file holds.
Book &richBook(Lexicon &lexicon, const std::string &path)
{
    // The book is placed first in the lexicon, and a second empty book follows it.
    auto owned = std::make_unique<Book>(path);
    Book &book = lexicon.addBook(std::move(owned));
    lexicon.addBook(std::make_unique<Book>()); // a second slot, so ids are not the indexes
    book.name = "Reich";
    book.category = "Kat";
    book.updateUrl = "http://example.invalid/r.kiv";
    book.publishTarget = "ftp://example.invalid";
    book.symbol = 4;
    book.version = 261;
    book.mayCopy = false;
    book.linkOut = false;
    book.spareFlag = true;
    book.structured = true;
    // Parent ids come from idOfIndex rather than from plain indexes; index 300 has no entry, so
    // that parent lies outside the book.
    const EntryID a = book.idOfIndex(0);
    add(book, "A", "<B>a</B>");
    add(book, "weg", "x", a).deleted = true;
    add(book, "B", "b", book.idOfIndex(1)).isHeading = true; // parent deleted
    add(book, "C", "c", a);
    add(book, "D", "d", book.idOfIndex(300)); // a damaged file's parent outside the book
    book.modified = true;
    return book;
}

// A snapshot must write exactly the bytes the book itself writes, for a book that fills every
// field.
TEST(SaveSnapshot, writesTheSameFileAsTheBookItself)
{
    TempDir dir;
    Lexicon lexicon;
    Book &book = richBook(lexicon, dir.file("buch.kiv"));
    ASSERT_TRUE(book.writeToFile(dir.file("direkt.kiv")));
    std::unique_ptr<Book> snapshot = snapshotForSaving(book);
    ASSERT_TRUE(snapshot->writeToFile(dir.file("kopie.kiv")));
    EXPECT_EQ(readFile(dir.file("kopie.kiv")), readFile(dir.file("direkt.kiv")));
}

// The window goes on while the worker writes: what the user does meanwhile is neither written
// nor lost.
TEST(SaveSnapshot, editsAfterPreparingStayModified_theFileHoldsThePreparedState)
{
    // The expected file is written before preparing, so it holds the state the snapshot takes.
    TempDir dir;
    Lexicon lexicon;
    Book &book = richBook(lexicon, dir.file("buch.kiv"));
    ASSERT_TRUE(book.writeToFile(dir.file("erwartet.kiv")));
    book.modified = true;

    SaveAll saveAll;
    SaveAll::Batch batch = saveAll.prepare(lexicon, {});
    ASSERT_EQ(batch.jobs.size(), 1u);
    // prepare already clears modified, and the edits below set it again.
    EXPECT_FALSE(book.modified) << "counts as saved from the snapshot on";
    book.entryAt(0)->text = "neu";
    add(book, "E", "e");
    book.setName("Umbenannt");

    SaveAll::write(batch);
    // finish must not clear the flag set by the later edits, and it stores the written file's size
    // as fileSize.
    const SaveAll::Result result = SaveAll::finish(batch);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.written, 1);
    EXPECT_EQ(readFile(dir.file("buch.kiv")), readFile(dir.file("erwartet.kiv")));
    EXPECT_TRUE(book.modified) << "the later edits still wait for the next save";
    EXPECT_EQ(book.fileSize, static_cast<std::int64_t>(readFile(dir.file("buch.kiv")).size()));

    // Unchanged since: the next run writes nothing.
    book.modified = false;
    EXPECT_TRUE(saveAll.prepare(lexicon, {}).jobs.empty());
}

TEST(SaveSnapshot, failedWriteMarksTheBookModifiedAgain_andAnUnnamedBookIsAskedAgain)
{
    TempDir dir;
    Lexicon lexicon;
    // Both books point into the missing folder "fehlt", so both writes fail.
    Book &named = lexicon.addBook(std::make_unique<Book>(dir.file("fehlt/a.kiv")));
    named.name = "Benannt";
    named.modified = true;
    Book &unnamed = lexicon.addBook(std::make_unique<Book>());
    unnamed.name = "Neu";
    SaveAll::Hooks hooks;
    hooks.askFileName = [&](const Book &, const std::string &) { return std::optional(dir.file("fehlt/b.kiv")); };

    SaveAll saveAll;
    SaveAll::Batch batch = saveAll.prepare(lexicon, hooks);
    ASSERT_EQ(batch.jobs.size(), 2u);
    // prepare stores the answered name on the book before writing; finish clears it again after
    // the failure, so the next run asks again.
    EXPECT_EQ(unnamed.fileName, dir.file("fehlt/b.kiv"));
    SaveAll::write(batch);
    const SaveAll::Result result = SaveAll::finish(batch);
    ASSERT_EQ(result.failures.size(), 2u);
    EXPECT_NE(result.message().find("Benannt"), std::string::npos);
    EXPECT_TRUE(named.modified);
    EXPECT_TRUE(unnamed.modified);
    EXPECT_TRUE(unnamed.fileName.empty());
}

// Two batches are handed in, the second prepared after changing entry 0. The callback runs once
// per finished batch, and takeFinished returns both and then nothing. The file holds the second
// state: entry 0 is "zweiter Stand", and entry 1 keeps 'a' + 1 % 26 = 'b' from the snapshots even
// though all live texts were cleared.
TEST(SaveWorker, writesRunsInOrderOnItsThread_andReportsEach)
{
    TempDir dir;
    Lexicon lexicon;
    Book &book = lexicon.addBook(std::make_unique<Book>(dir.file("b.kiv")));
    book.name = "B";
    // Large enough that the first write is still going when the second run is handed in.
    for (int i = 0; i < 2000; ++i)
        add(book, "E" + std::to_string(i), std::string(2000, static_cast<char>('a' + i % 26)));

    std::atomic<int> told{0};
    // The counter is atomic because the callback may run on the worker's thread.
    SaveWorker worker([&] { ++told; });
    SaveAll saveAll;
    worker.submit(saveAll.prepare(lexicon, {}));
    book.entryAt(0)->text = "zweiter Stand";
    book.markModified();
    worker.submit(saveAll.prepare(lexicon, {}));
    // Meanwhile the book changes under the worker's feet; it writes its snapshots only.
    for (int i = 0; i < book.entryCount(); ++i)
        book.entryAt(i)->text.clear();
    // Waits for both batches, so told and takeFinished are read only after all writing ended.
    worker.waitUntilIdle();
    EXPECT_FALSE(worker.busy());
    EXPECT_EQ(told.load(), 2);

    std::vector<SaveAll::Batch> done = worker.takeFinished();
    ASSERT_EQ(done.size(), 2u);
    for (SaveAll::Batch &batch : done)
        EXPECT_TRUE(SaveAll::finish(batch).ok());
    EXPECT_TRUE(worker.takeFinished().empty());

    Book written(dir.file("b.kiv"));
    ASSERT_TRUE(written.load());
    ASSERT_EQ(written.entryCount(), 2000);
    EXPECT_EQ(written.entryAt(0)->text, "zweiter Stand") << "the later run is written last";
    EXPECT_EQ(written.entryAt(1)->text, std::string(2000, 'b'));
}

// The worker is destroyed right after submit, and the file afterwards holds the handed-in entry,
// so destruction writes the pending batch first.
TEST(SaveWorker, destroyingWritesWhatWasHandedIn)
{
    TempDir dir;
    Lexicon lexicon;
    Book &book = lexicon.addBook(std::make_unique<Book>(dir.file("b.kiv")));
    add(book, "A", "a");
    SaveAll saveAll;
    {
        SaveWorker worker;
        worker.submit(saveAll.prepare(lexicon, {}));
    }
    Book written(dir.file("b.kiv"));
    ASSERT_TRUE(written.load());
    EXPECT_EQ(written.entryCount(), 1);
}

} // namespace
