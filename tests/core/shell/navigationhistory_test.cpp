/*
 * Tests NavigationHistory against a world of two books, each with 26 one-letter entries. Scripts
 * of tokens drive visits, the back and forward buttons, menu clicks, entry deletion and book
 * removal. The results are compared as letters: the back list, the forward list and the targets
 * handed to show in order. The show callback records a visit the way goToTopic would, so a move
 * only lands through recordVisit. Further tests cover an inactive history, the twenty-entry limit,
 * menu items, stale tags and planGoToTopic's decision for a target.
 */
#include "core/engine/lexicon.h"
#include "core/shell/navigationhistory.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace kiv::core;

namespace {

using kiv::test::PrintTo; // table cases print as their names

// Entries "A" to "Z" in the first book, "a" to "z" in the second; every letter names the entry
// whose title it is.
class HistoryWorld {
public:
    // Symbols 2 and 4 let the menu tests tell the books apart. activate is needed, since an
    // inactive history ignores every call, as the test without it shows.
    HistoryWorld()
    {
        for (const char *name : {"Erstes", "Zweites"}) {
            auto book = std::make_unique<Book>();
            book->name = name;
            book->symbol = name[0] == 'E' ? 2 : 4;
            for (char c = 'A'; c <= 'Z'; ++c) {
                auto e = book->makeEntry();
                // Adding 32 turns 'A' to 'Z' into 'a' to 'z', so the second book's titles are
                // lowercase.
                e->title = std::string(1, name[0] == 'E' ? c : static_cast<char>(c + 32));
                EXPECT_TRUE(book->addEntry(std::move(e)).ok());
            }
            lexicon.addBook(std::move(book));
        }
        history.activate();
    }

    // '0' gives identifier 0, which names no entry; every other letter maps to its position in its
    // book through idOfIndex.
    EntryID id(char c) const
    {
        if (c == '0')
            return 0;
        const Book &b = *lexicon.book(c >= 'a' ? 1 : 0);
        return b.idOfIndex(c >= 'a' ? c - 'a' : c - 'A');
    }
    char letter(EntryID id) const
    {
        const std::string t = lexicon.titleOf(id);
        // '?' marks an identifier whose title is empty, such as one of a vanished entry.
        return t.empty() ? '?' : t[0];
    }
    std::string letters(const std::vector<EntryID> &ids) const
    {
        std::string s;
        for (EntryID i : ids)
            s += letter(i);
        return s;
    }
    // The tag of the menu item that shows entry c; the back menu leaves out the current entry.
    int tagOf(const std::vector<EntryID> &list, char c, bool backMenu) const
    {
        // The back menu skips the last element, the current entry, so it starts at size-2. The
        // search runs from the newest end, so a repeated letter yields its latest tag: for back
        // [A,B,A], "b:A" finds tag 0.
        for (int i = static_cast<int>(list.size()) - (backMenu ? 2 : 1); i >= 0; --i)
            if (list[static_cast<std::size_t>(i)] == id(c))
                return i;
        return -1;
    }

    // What goToTopic does as far as the history sees it: the topic panel's request records.
    NavigationHistory::ShowFn show()
    {
        // The history must report navigating while show runs. The visit is recorded inside show,
        // as the topic panel would.
        return [this](EntryID target) {
            EXPECT_TRUE(history.navigating());
            shown += letter(target);
            history.recordVisit(target);
        };
    }

    // Tokens: a letter visits that entry, "0" shows nothing, "~" requests the current entry again
    // (font size change), "<" and ">" are the buttons, "b:X" and "f:X" choose X in the back or
    // forward menu, "-X" deletes entry X and purges, "!" removes the second book and purges.
    void run(const std::string &script)
    {
        std::istringstream in(script);
        std::string t;
        while (in >> t) {
            if (t == "<")
                history.goBack(show());
            else if (t == ">")
                history.goForward(show());
            else if (t == "~")
                history.recordVisit(history.current());
            else if (t.rfind("b:", 0) == 0)
                history.backMenuClick(tagOf(history.back(), t[2], true), show());
            else if (t.rfind("f:", 0) == 0)
                history.forwardMenuClick(tagOf(history.forward(), t[2], false), show());
            else if (t[0] == '-') {
                // The letter's entry is only marked deleted; purge must then drop it from both
                // lists.
                lexicon.entryOf(id(t[1]))->deleted = true;
                history.purge(lexicon);
            } else if (t == "!") {
                // Removing the second book takes all lowercase entries out of the history at the
                // purge.
                lexicon.book(1)->removed = true;
                history.purge(lexicon);
            } else
                history.recordVisit(id(t[0]));
            // Every token, even a move whose show records nothing, must leave the navigating flag
            // cleared.
            EXPECT_FALSE(history.navigating()) << "after " << t;
        }
    }

    Lexicon lexicon;
    NavigationHistory history;
    std::string shown;
};

struct HistoryCase {
    const char *name;
    const char *script;
    const char *back;
    const char *forward;
    const char *shown; // targets handed to goToTopic, in order
};

class HistoryTable : public ::testing::TestWithParam<HistoryCase> {};

} // namespace

TEST_P(HistoryTable, listsAfterScript)
{
    const HistoryCase &c = GetParam();
    HistoryWorld w;
    w.run(c.script);
    // The back list runs from oldest to the current entry. The forward list runs from the farthest
    // entry to the next step, so "A B C D < <" gives back "AB" and forward "DC".
    EXPECT_EQ(w.letters(w.history.back()), c.back);
    EXPECT_EQ(w.letters(w.history.forward()), c.forward);
    EXPECT_EQ(w.shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    NavigationHistory, HistoryTable,
    ::testing::Values(
        HistoryCase{"visits", "A B C", "ABC", "", ""},
        HistoryCase{"sameEntryTwice_recordedOnce", "A B B", "AB", "", ""},
        HistoryCase{"noEntry_notRecorded", "A 0 B", "AB", "", ""},
        HistoryCase{"back", "A B C <", "AB", "C", "B"},
        HistoryCase{"backThenForward", "A B C < >", "ABC", "", "BC"},
        HistoryCase{"backTwice", "A B C D < <", "AB", "DC", "CB"},
        HistoryCase{"backWithOneEntry_nothing", "A <", "A", "", ""},
        HistoryCase{"forwardWithNone_nothing", "A B >", "AB", "", ""},
        HistoryCase{"backMenu", "A B C D b:B", "AB", "DC", "B"},
        HistoryCase{"backMenuThenForward_showsNextFirst", "A B C D b:B >", "ABC", "D", "BC"},
        HistoryCase{"forwardMenuFarthest", "A B C D b:B f:D", "ABCD", "", "BD"},
        HistoryCase{"forwardMenuMiddle", "A B C D b:A f:C", "ABC", "D", "AC"},
        HistoryCase{"visitAfterBack_dropsForward", "A B C < D", "ABD", "", "B"},
        HistoryCase{"fontSizeChange_dropsForward", "A B C < ~", "AB", "", "B"},
        HistoryCase{"bookSwitch_showsNothing_dropsForward", "A B C < 0", "AB", "", "B"},
        HistoryCase{"acrossBooks", "A b C < <", "A", "Cb", "bA"},
        HistoryCase{"purge_deletedLeavesBothLists", "A B C B D < < -B", "AC", "D", "BC"},
        HistoryCase{"purge_backList", "A B C B -B", "AC", "", ""},
        HistoryCase{"purge_collapsesNeighbours", "A B A -B", "A", "", ""},
        HistoryCase{"purge_thenBack_landsOnOtherEntry", "C A B A -B <", "C", "A", "C"},
        HistoryCase{"purge_seamBetweenLists", "A X A < -X", "A", "", "X"},
        HistoryCase{"purge_removedBook", "A b C d E !", "ACE", "", ""},
        HistoryCase{"backMenu_entryEqualToCurrent_keepsCurrentForward", "A B A b:A", "A", "AB", "A"}),
    [](const auto &info) { return std::string(info.param.name); });

// The history is never activated, so visits are dropped, neither move calls show, and the menus
// stay empty.
TEST(NavigationHistoryTest, beforeFirstBook_listsMissing_everythingIsNoop)
{
    HistoryWorld w;
    NavigationHistory h; // not activated
    h.recordVisit(w.id('A'));
    h.recordVisit(w.id('B'));
    bool called = false;
    h.goBack([&](EntryID) { called = true; });
    h.goForward([&](EntryID) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(h.active());
    EXPECT_TRUE(h.back().empty());
    EXPECT_TRUE(h.backMenu(w.lexicon).empty());
    EXPECT_FALSE(h.canGoBack());
}

// Twenty-five visits A to Y keep only the last twenty, F to Y. The menu leaves out the current Y,
// giving 19 items, newest first: tag 18 "X" down to tag 0 "F", all with the first book's symbol 2.
TEST(NavigationHistoryTest, twentyFiveVisits_keepLastTwenty_menuOffersNineteen)
{
    HistoryWorld w;
    std::string script;
    for (char c = 'A'; c < 'A' + 25; ++c)
        script += std::string(1, c) + " ";
    w.run(script);
    EXPECT_EQ(w.letters(w.history.back()), "FGHIJKLMNOPQRSTUVWXY");
    const auto menu = w.history.backMenu(w.lexicon);
    ASSERT_EQ(menu.size(), 19u);
    EXPECT_EQ(menu.front(), (HistoryMenuItem{18, 2, "X"}));
    EXPECT_EQ(menu.back(), (HistoryMenuItem{0, 2, "F"}));
}

// With the back list full at twenty, moving back to P and then choosing T in the forward menu
// rebuilds the whole A to T timeline without loss.
TEST(NavigationHistoryTest, fullBackList_forwardMenuRestoresWholeTimeline)
{
    HistoryWorld w;
    std::string script;
    for (char c = 'A'; c < 'A' + 20; ++c)
        script += std::string(1, c) + " ";
    w.run(script + "b:P f:T");
    EXPECT_EQ(w.letters(w.history.back()), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_TRUE(w.history.forward().empty());
}

TEST(NavigationHistoryTest, menus_mostRecentFirst_withBookSymbolAndTitle)
{
    HistoryWorld w;
    w.run("A b C D b:A");
    // After "b:A" only A remains in the back list, and it is current, so the back menu is empty.
    EXPECT_EQ(w.history.backMenu(w.lexicon), std::vector<HistoryMenuItem>{});
    // The forward list is [D, C, b]: "b" is the next step and comes first.
    auto items = w.history.forwardMenu(w.lexicon);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (HistoryMenuItem{2, 4, "b"}));
    EXPECT_EQ(items[1], (HistoryMenuItem{1, 2, "C"}));
    EXPECT_EQ(items[2], (HistoryMenuItem{0, 2, "D"}));
}

TEST(NavigationHistoryTest, menuItemOfVanishedIdentifier_hasNoPictureAndNoCaption)
{
    HistoryWorld w;
    w.history.recordVisit(w.id('A'));
    w.history.recordVisit(5 << 16 | 3); // slot 5 does not exist
    w.history.recordVisit(w.id('B'));
    const auto items = w.history.backMenu(w.lexicon);
    ASSERT_EQ(items.size(), 2u);
    // Tag 1 is the middle identifier of [A, vanished, B]; its item carries symbol -1 and an empty
    // title.
    EXPECT_EQ(items[0], (HistoryMenuItem{1, -1, ""}));
    // The purge drops what names no entry any more instead of failing on it.
    w.history.purge(w.lexicon);
    EXPECT_EQ(w.letters(w.history.back()), "AB");
}

TEST(NavigationHistoryTest, staleMenuTag_doesNothing)
{
    HistoryWorld w;
    w.run("A B C");
    bool called = false;
    // Tag 2 is the current entry, -1 is out of range, and the forward list is empty, so none of
    // these tags matches an item.
    w.history.backMenuClick(2, [&](EntryID) { called = true; }); // the current entry is not an item
    w.history.backMenuClick(-1, [&](EntryID) { called = true; });
    w.history.forwardMenuClick(0, [&](EntryID) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(w.letters(w.history.back()), "ABC");
}

TEST(NavigationHistoryTest, moveWhoseShowRecordsNothing_keepsListsConsistent)
{
    HistoryWorld w;
    w.run("A B C");
    // goToTopic refused the target (say, its book vanished): nothing was recorded.
    w.history.goBack([](EntryID) {});
    EXPECT_EQ(w.letters(w.history.back()), "AB");
    EXPECT_EQ(w.letters(w.history.forward()), "C");
}

struct JumpCase {
    const char *name;
    int slot;      // book of the target
    int index;     // entry position, -1 for identifier 0
    bool show;
    bool switchBook;
};

class GoToTopicTable : public ::testing::TestWithParam<JumpCase> {};

TEST_P(GoToTopicTable, plan)
{
    const JumpCase &c = GetParam();
    HistoryWorld w;
    // The setup gives one deleted entry, D, in book 0 and a removed third book at slot 2 with a
    // single entry.
    w.lexicon.entryOf(w.id('D'))->deleted = true;
    auto removed = std::make_unique<Book>();
    removed->removed = true;
    auto e = removed->makeEntry();
    ASSERT_TRUE(removed->addEntry(std::move(e)).ok());
    w.lexicon.addBook(std::move(removed));

    // This test addresses entry index i of a slot as idBaseOfSlot(slot)+i+1; index 26 lies past
    // the last of the 26 entries.
    const EntryID id = c.index < 0 ? 0 : idBaseOfSlot(c.slot) + c.index + 1;
    // Book 0 is the current book, so switchBook is expected only for a shown target in another
    // book.
    const TopicJump jump = planGoToTopic(w.lexicon, w.lexicon.book(0), id);
    EXPECT_EQ(jump.show, c.show);
    EXPECT_EQ(jump.switchBook, c.switchBook);
    if (c.show) {
        EXPECT_EQ(jump.book, w.lexicon.book(c.slot));
    }
}

INSTANTIATE_TEST_SUITE_P(NavigationHistory, GoToTopicTable,
                         ::testing::Values(JumpCase{"currentBook", 0, 1, true, false},
                                           JumpCase{"otherBook", 1, 0, true, true},
                                           JumpCase{"noEntry", 0, -1, false, false},
                                           JumpCase{"deletedEntry", 0, 3, false, false},
                                           JumpCase{"removedBook", 2, 0, false, false},
                                           JumpCase{"pastLastEntry", 1, 26, false, false},
                                           JumpCase{"missingSlot", 7, 0, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });
