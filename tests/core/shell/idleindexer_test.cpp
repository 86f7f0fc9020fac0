/*
 * Tests the idle-time indexer, which fills the lexicon's library-wide term table a slice of about
 * 100 entries per idle call. It reports "hashing..." while working and an empty status once done.
 * Titles become findable through findTermInLibrary with their upper-cased form. Edits made outside
 * loading update the table directly, so hasWork stays false. Entries added while a book is
 * loading, a table emptied by invalidateTerms and books added later are left for the indexer.
 */
#include "core/engine/asciicase.h"
#include "core/engine/lexicon.h"
#include "core/shell/idleindexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::core;

namespace {

// A book whose entries are titled prefix + number.
Book &addBook(Lexicon &lexicon, const std::string &prefix, int entries)
{
    auto book = std::make_unique<Book>();
    book->name = prefix;
    for (int i = 0; i < entries; ++i) {
        auto e = book->makeEntry();
        e->title = prefix + std::to_string(i);
        EXPECT_TRUE(book->addEntry(std::move(e)).ok());
    }
    book->modified = false;
    return lexicon.addBook(std::move(book));
}

bool linked(const Lexicon &lexicon, const std::string &title)
{
    return lexicon.findTermInLibrary(upperAscii(title)) != 0;
}

// Calls the handler until it reports done; returns the number of calls (at most `limit`).
int runUntilDone(IdleIndexer &indexer, Lexicon &lexicon, int limit = 10000)
{
    // Returns -1 if the limit passes without a done result, so the ASSERT_GT(…, 0) checks catch an
    // indexer that never finishes.
    for (int calls = 1; calls <= limit; ++calls)
        if (indexer.idle(lexicon, false).done)
            return calls;
    return -1;
}

void editTitle(Book &book, int index, const std::string &title)
{
    book.setEntryTitle(index, title);
    book.markModified();
}

} // namespace

// Across 250, 0 and 1 entries, six calls report work and the seventh reports done with the status
// cleared.
TEST(IdleIndexerTest, threeBooks_sevenCalls_statusClearedByTheLast)
{
    Lexicon lexicon;
    addBook(lexicon, "a", 250);
    addBook(lexicon, "b", 0);
    addBook(lexicon, "c", 1);
    IdleIndexer indexer;
    for (int call = 1; call <= 6; ++call) {
        const IdleIndexer::Result r = indexer.idle(lexicon, false);
        EXPECT_FALSE(r.done) << call;
        EXPECT_EQ(r.indexingStatus, "hashing...") << call;
    }
    const IdleIndexer::Result last = indexer.idle(lexicon, false);
    EXPECT_TRUE(last.done);
    EXPECT_EQ(last.indexingStatus, "");
    EXPECT_TRUE(linked(lexicon, "a249"));
    EXPECT_TRUE(linked(lexicon, "c0"));
    EXPECT_FALSE(indexer.hasWork(lexicon));
}

// With nothing to index the first call is done. The clock shows unless the second argument says a
// link target is being shown.
TEST(IdleIndexerTest, emptyLibrary_doneAtOnce_clockUnlessLinkTargetShown)
{
    Lexicon lexicon;
    IdleIndexer indexer;
    IdleIndexer::Result r = indexer.idle(lexicon, false);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.indexingStatus, "");
    EXPECT_TRUE(r.showClock);
    r = indexer.idle(lexicon, true);
    EXPECT_FALSE(r.showClock);
}

// Renaming, deleting and appending after a full pass update the table at once. New titles are
// findable, replaced and deleted ones are not, and no work is left.
TEST(IdleIndexerTest, editsAfterThePass_keepEveryTermLinked_withoutWork)
{
    Lexicon lexicon;
    addBook(lexicon, "a", 120);
    Book &b = addBook(lexicon, "b", 250);
    IdleIndexer indexer;
    ASSERT_GT(runUntilDone(indexer, lexicon), 0);

    editTitle(b, 7, "Neuer Titel");
    b.deleteEntry(b.entryAt(8));
    auto e = b.makeEntry();
    e->title = "Angeh\xE4ngt";
    ASSERT_TRUE(b.addEntry(std::move(e)).ok());
    b.markModified();
    // Right after the edits, before any idle call.
    EXPECT_TRUE(linked(lexicon, "Neuer Titel"));
    EXPECT_TRUE(linked(lexicon, "Angeh\xE4ngt"));
    EXPECT_TRUE(linked(lexicon, "b100"));
    EXPECT_FALSE(linked(lexicon, "b7"));
    EXPECT_FALSE(linked(lexicon, "b8"));
    EXPECT_FALSE(indexer.hasWork(lexicon));
}

TEST(IdleIndexerTest, bookEditedInsideThePass_hasAllItsTermsAfterIt)
{
    Lexicon lexicon;
    Book &a = addBook(lexicon, "a", 250);
    addBook(lexicon, "b", 10);
    IdleIndexer indexer;
    indexer.idle(lexicon, false);   // a0 .. a99
    // Entries the pass has already covered get their new title in place. Entry 203 is still ahead,
    // so the pass reads its new title when it gets there, and the old a203 is never entered.
    editTitle(a, 3, "Mitten drin");  // in the indexed part: in place
    editTitle(a, 203, "Weiter hinten"); // not reached yet: the pass takes it
    EXPECT_TRUE(linked(lexicon, "Mitten drin"));
    ASSERT_GT(runUntilDone(indexer, lexicon), 0);
    EXPECT_TRUE(linked(lexicon, "Mitten drin"));
    EXPECT_TRUE(linked(lexicon, "Weiter hinten"));
    EXPECT_TRUE(linked(lexicon, "a50"));
    EXPECT_TRUE(linked(lexicon, "a200"));
    EXPECT_FALSE(linked(lexicon, "a203"));
}

TEST(IdleIndexerTest, emptiedOrImportedBook_isContinuedWhereItsTableEnds)
{
    Lexicon lexicon;
    Book &a = addBook(lexicon, "a", 300);
    Book &b = addBook(lexicon, "b", 50);
    IdleIndexer indexer;
    ASSERT_GT(runUntilDone(indexer, lexicon), 0);

    // Entries filled in while loading (an import) are left to the indexer.
    b.loading = true;
    for (int i = 0; i < 150; ++i) {
        auto e = b.makeEntry();
        e->title = "import" + std::to_string(i);
        ASSERT_TRUE(b.addEntry(std::move(e)).ok());
    }
    b.loading = false;
    EXPECT_TRUE(linked(lexicon, "b49"));
    EXPECT_TRUE(indexer.hasWork(lexicon));
    EXPECT_EQ(runUntilDone(indexer, lexicon), 2); // 100 and 50 entries, the rest stays
    EXPECT_TRUE(linked(lexicon, "import149"));
    EXPECT_TRUE(linked(lexicon, "b0"));

    // A table emptied as a whole is filled again from its start.
    a.invalidateTerms();
    // a's table is emptied as a whole and refilled from entry 0. Its 300 entries are three slices
    // of 100, and the third call also reports done.
    EXPECT_EQ(runUntilDone(indexer, lexicon), 3);
    EXPECT_TRUE(linked(lexicon, "a0"));
    EXPECT_TRUE(linked(lexicon, "a299"));
}

TEST(IdleIndexerTest, newBookAfterDone_indexedWithHashingShown)
{
    Lexicon lexicon;
    addBook(lexicon, "a", 5);
    IdleIndexer indexer;
    ASSERT_GT(runUntilDone(indexer, lexicon), 0);
    // A book added after the pass gives the indexer work again, and the status shows "hashing..."
    // once more.
    addBook(lexicon, "neu", 150);
    EXPECT_TRUE(indexer.hasWork(lexicon));
    const IdleIndexer::Result r = indexer.idle(lexicon, false);
    EXPECT_EQ(r.indexingStatus, "hashing...");
    EXPECT_EQ(runUntilDone(indexer, lexicon), 2); // neu100..149, then passing the book
    EXPECT_TRUE(linked(lexicon, "neu149"));
}

TEST(IdleIndexerTest, emptyNewBookFilledLater_getsItsTerms)
{
    Lexicon lexicon;
    Book &book = addBook(lexicon, "leer", 0);
    IdleIndexer indexer;
    EXPECT_EQ(runUntilDone(indexer, lexicon), 1);
    auto e = book.makeEntry();
    e->title = "Spaeter";
    ASSERT_TRUE(book.addEntry(std::move(e)).ok());
    // After the empty book was passed, an entry added later still becomes findable, and one call
    // reports done.
    EXPECT_EQ(runUntilDone(indexer, lexicon), 1);
    EXPECT_TRUE(linked(lexicon, "Spaeter"));
}

TEST(IdleIndexerTest, removedOrRenamedBook_needsNoWork)
{
    Lexicon lexicon;
    Book &a = addBook(lexicon, "a", 50);
    Book &b = addBook(lexicon, "b", 50);
    IdleIndexer indexer;
    ASSERT_GT(runUntilDone(indexer, lexicon), 0);
    a.setName("Anders"); // the header does not touch the terms
    // A removed book needs no terms either, so even though it is modified the indexer stays idle.
    b.removed = true;
    b.markModified();
    EXPECT_FALSE(indexer.hasWork(lexicon));
    EXPECT_TRUE(indexer.idle(lexicon, false).done);
}

TEST(IdleIndexerTest, clockText)
{
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 4;
    // tm_mon counts from zero, so 2 prints as 03. Day, month, hour and minute are zero-padded to
    // two digits, and five spaces follow the time.
    EXPECT_EQ(clockText(t), "05.03.2024 07:04     ");
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_mday = 31;
    t.tm_mon = 11;
    EXPECT_EQ(clockText(t), "31.12.2024 23:59     ");
}
