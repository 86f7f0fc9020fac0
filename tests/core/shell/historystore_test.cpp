/*
 * Tests saving a NavigationHistory to a settings store and restoring it into a lexicon whose
 * EntryIDs may differ. Each item is stored as a book file name and an entry title, under keys such
 * as BackCount, Back0Book and Back0Title. Restore looks each item up again and drops what it
 * cannot find. The helpers build books from titles, find a live entry's ID by title across all
 * slots, and turn ID lists back into titles for comparison.
 */
#include "core/engine/lexicon.h"
#include "core/shell/historystore.h"
#include "core/shell/memorysettingsstore.h"
#include "core/shell/navigationhistory.h"

#include "core/engine/booktestutil.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kiv::core;
using kiv::test::addEntry;

namespace {

Book &addBook(Lexicon &lexicon, const std::string &file, std::initializer_list<const char *> titles)
{
    Book &book = lexicon.addBook(std::make_unique<Book>(file));
    for (const char *t : titles)
        addEntry(book, t);
    return book;
}

// Returns the first live entry with that title in slot order. 0 means that no entry was found.
EntryID idOf(const Lexicon &lexicon, const std::string &title)
{
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book &b = *lexicon.book(slot);
        for (int i = 0; i < b.entryCount(); ++i)
            if (b.entryAt(i)->title == title && !b.entryAt(i)->deleted)
                return b.idOfIndex(i);
    }
    return 0;
}

std::vector<std::string> titles(const Lexicon &lexicon, const std::vector<EntryID> &ids)
{
    std::vector<std::string> out;
    for (EntryID id : ids)
        out.push_back(lexicon.titleOf(id));
    return out;
}

class HistoryStoreTest : public ::testing::Test {
protected:
    void visit(Lexicon &lexicon, NavigationHistory &history, std::initializer_list<const char *> path)
    {
        history.activate();
        for (const char *t : path)
            history.recordVisit(idOf(lexicon, t));
    }
    MemorySettingsStore store;
};

} // namespace

TEST_F(HistoryStoreTest, ListsComeBackByFileAndTitle_whenTheEntryIDsHaveChanged)
{
    Lexicon before;
    addBook(before, "/lib/A.kiv", {"Herz", "Lunge"});
    addBook(before, "/lib/B.kiv", {"Rose", "Tulpe"});
    NavigationHistory history;
    visit(before, history, {"Herz", "Rose", "Lunge", "Tulpe"});
    // The callback records the target with navigating set, so going back shifts Tulpe into the
    // forward list instead of adding a new visit.
    history.goBack([&](EntryID id) { history.setNavigating(true); history.recordVisit(id); history.setNavigating(false); });
    ASSERT_EQ(titles(before, history.forward()), std::vector<std::string>{"Tulpe"});
    saveHistory(history, before, store);

    // Next run: another book sorts first and A has an entry more in front, so every ID differs.
    Lexicon after;
    addBook(after, "/other/0.kiv", {"Null"});
    addBook(after, "/other/A.kiv", {"Neu", "Herz", "Lunge"});
    addBook(after, "/other/B.kiv", {"Tulpe", "Rose"});
    NavigationHistory restored;
    // The books moved from /lib to /other, so matching on the file name alone is what finds them
    // again.
    restoreHistory(restored, after, store);
    EXPECT_TRUE(restored.active());
    EXPECT_EQ(titles(after, restored.back()), (std::vector<std::string>{"Herz", "Rose", "Lunge"}));
    EXPECT_EQ(titles(after, restored.forward()), std::vector<std::string>{"Tulpe"});
    EXPECT_TRUE(restored.canGoBack());
    EXPECT_TRUE(restored.canGoForward());
}

TEST_F(HistoryStoreTest, ItemsThatFindNoEntryAreDropped_andTheRepeatsThisLeavesCollapse)
{
    Lexicon before;
    addBook(before, "/lib/A.kiv", {"Herz", "Lunge", "Niere"});
    addBook(before, "/lib/Weg.kiv", {"Fort"});
    Book &unsaved = before.addBook(std::make_unique<Book>());
    addEntry(unsaved, "Ohne Datei");
    NavigationHistory history;
    visit(before, history, {"Herz", "Fort", "Herz", "Ohne Datei", "Lunge", "Niere"});
    saveHistory(history, before, store);
    EXPECT_EQ(store.readInteger("History", "BackCount"), 5); // the unsaved book's entry is not stored

    Lexicon after;
    Book &a = addBook(after, "/lib/A.kiv", {"Herz", "Lunge", "Niere"});
    a.entryAt(1)->deleted = true; // "Lunge" is gone, and so is the whole book "Weg.kiv"
    NavigationHistory restored;
    // Fort's book is gone and Lunge is deleted. The back list shrinks to Herz, Herz, Niere, and
    // the two neighbouring Herz merge into one.
    restoreHistory(restored, after, store);
    EXPECT_EQ(titles(after, restored.back()), (std::vector<std::string>{"Herz", "Niere"}));
}

// Neither an empty store nor a stored item that matches no entry activates the history.
TEST_F(HistoryStoreTest, NothingStoredOrNothingFound_leavesTheListsMissing)
{
    Lexicon lexicon;
    addBook(lexicon, "/lib/A.kiv", {"Herz"});
    NavigationHistory history;
    restoreHistory(history, lexicon, store);
    EXPECT_FALSE(history.active());

    store.writeInteger("History", "BackCount", 1);
    store.writeString("History", "Back0Book", "A.kiv");
    store.writeString("History", "Back0Title", "Leber");
    restoreHistory(history, lexicon, store);
    EXPECT_FALSE(history.active());

    // A damaged count is no reason to read forever.
    store.writeInteger("History", "BackCount", 2000000000);
    store.writeString("History", "Back0Title", "Herz");
    restoreHistory(history, lexicon, store);
    // Despite the huge count the call returns, and the one readable item that matches is restored.
    EXPECT_EQ(titles(lexicon, history.back()), std::vector<std::string>{"Herz"});
}
