/*
 * Checks the backlink index, which maps each entry to the entries whose text mentions it, against
 * what the autolinker actually shows. Helpers add books of title and text pairs to a Lexicon, fill
 * their term tables, and write mentions as "Book:Title -> Book:Title" strings. These strings can
 * be taken from the index with allMentions, or from the href links of autoLink's output with
 * displayedMentions. Table cases cover the book options linkIntra, linkOut and linkIn. Update
 * cases change a fixture library and require the index, stepped idly, to match a fresh build and
 * the display. Other tests cover waiting for term tables, sameness over thread counts and slice
 * sizes, and the excerpts backlinkRows cuts around a mention.
 */
#include "core/backlinks/backlinkindex.h"
#include "core/backlinks/backlinkrows.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"
#include "support/casename.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names

using namespace kiv::core;

struct TestEntry {
    std::string title;
    std::string text;
    EntryID parent = 0;
};

// The parent is set only when the book makes structured entries, that is, when asStruct gives a
// pointer. modified is cleared so the new book starts unchanged and only a test's own changes mark
// it. The returned reference points into the lexicon, which owns the book.
Book &addBook(Lexicon &lexicon, const std::string &name, const std::vector<TestEntry> &entries, bool structured = false)
{
    auto book = std::make_unique<Book>();
    book->name = name;
    book->structured = structured;
    Book &added = lexicon.addBook(std::move(book));
    for (const TestEntry &e : entries) {
        auto entry = added.makeEntry();
        entry->title = e.title;
        entry->text = e.text;
        if (StructEntry *s = asStruct(*entry))
            s->parent = e.parent;
        EXPECT_TRUE(added.addEntry(std::move(entry)).ok());
    }
    added.modified = false;
    return added;
}

// The lexicon's indexing steps run first. Then any entries a book has not yet indexed are indexed
// in one inclusive range; a book with no entries, or already complete, is skipped.
void fillTermTables(Lexicon &lexicon)
{
    while (!lexicon.indexingDone())
        lexicon.indexStep();
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        Book *book = lexicon.book(slot);
        if (book->indexedCount() < book->entryCount())
            book->indexRange(book->indexedCount(), book->entryCount() - 1);
    }
}

// "Book:Title" of an entry, so that expectations read as the user sees them.
std::string nameOf(const Lexicon &lexicon, EntryID id)
{
    // The id must belong to a book of the lexicon, because bookOf's result is used without a
    // check.
    const Book *book = lexicon.bookOf(id);
    return book->name + ":" + book->entryById(id)->title;
}

// Every mention of the library as "source -> target".
std::set<std::string> allMentions(const Lexicon &lexicon, const BacklinkIndex &index)
{
    std::set<std::string> mentions;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book *book = lexicon.book(slot);
        // Each entry is taken as a target, and a string is written for every source the index
        // records for it.
        for (int i = 0; i < book->entryCount(); ++i)
            for (const EntryID source : index.sourcesOf(book->idOfIndex(i)))
                mentions.insert(nameOf(lexicon, source) + " -> " + nameOf(lexicon, book->idOfIndex(i)));
    }
    return mentions;
}

// What the display links, read from the text it shows: every entry link the linker writes.
std::set<std::string> displayedMentions(const Lexicon &lexicon)
{
    std::set<std::string> mentions;
    for (int slot = 0; slot < lexicon.bookCount(); ++slot) {
        const Book *book = lexicon.book(slot);
        // Removed books and deleted entries show nothing, so they add no displayed links.
        if (book->removed)
            continue;
        for (int i = 0; i < book->entryCount(); ++i) {
            const Entry *entry = book->entryAt(i);
            if (entry->deleted)
                continue;
            const std::string shown = autoLink(lexicon, *book, book->idOfIndex(i), entry->text);
            for (std::size_t at = shown.find("<A HREF=\""); at != std::string::npos;
                 at = shown.find("<A HREF=\"", at + 1)) {
                const EntryID target = std::atoi(shown.c_str() + at + 9);
                const Book *into = target > 0 ? lexicon.bookOf(target) : nullptr;
                if (into && !into->removed)
                    mentions.insert(nameOf(lexicon, book->idOfIndex(i)) + " -> " + nameOf(lexicon, target));
            }
        }
    }
    return mentions;
}

// Works in slices of 3 until step() reports no more work. The guard fails the test after 10000
// slices, in case the index keeps finding work.
void runIdle(const Lexicon &lexicon, BacklinkIndex &index)
{
    for (int guard = 0; index.step(lexicon, 3); ++guard)
        ASSERT_LT(guard, 10000) << "the index never settles";
}

// Links between books by their options. Slots: A 0, B 1, C 2. The entry "Text" holds the text
// of the case in the book the case names.
struct RuleCase {
    // name gives the case's name when printed; textBook is the slot whose book gets the "Text"
    // entry.
    const char *name;
    int textBook;
    const char *text;
    std::set<std::string> linked; // titles "Book:Title" the text links to
    // intra and out go to every book; bIn is applied to book B alone.
    bool intra = true, out = true, bIn = true;
};

class BacklinkRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(BacklinkRules, followTheDisplay)
{
    const RuleCase &c = GetParam();
    Lexicon lexicon;
    const char *names[] = {"A", "B", "C"};
    // Seine is a title in both A and B, which lets the cases test which book a shared title links
    // to.
    const std::vector<std::vector<TestEntry>> titles = {
        {{"Paris", ""}, {"Seine", ""}}, {{"Seine", ""}, {"Donau", ""}}, {{"Inn", ""}}};
    for (int b = 0; b < 3; ++b) {
        std::vector<TestEntry> entries = titles[static_cast<std::size_t>(b)];
        if (b == c.textBook)
            entries.push_back({"Text", c.text});
        Book &book = addBook(lexicon, names[b], entries);
        book.linkIntra = c.intra;
        book.linkOut = c.out;
        if (b == 1)
            book.linkIn = c.bIn;
    }
    fillTermTables(lexicon);
    BacklinkIndex index;
    index.build(lexicon);

    std::set<std::string> linked;
    const Book *own = lexicon.book(c.textBook);
    const std::string source = std::string(own->name) + ":Text";
    // Every mention must start at the Text entry, checked with rfind at 0 as a prefix test. The
    // prefix and the four characters of " -> " are cut off, so "C:Text -> A:Paris" becomes
    // "A:Paris".
    for (const std::string &m : allMentions(lexicon, index)) {
        ASSERT_EQ(m.rfind(source + " -> ", 0), 0u) << m;
        linked.insert(m.substr(source.size() + 4));
    }
    EXPECT_EQ(linked, c.linked);
    // Besides the expected set, the index must agree with the display in both directions.
    EXPECT_EQ(allMentions(lexicon, index), displayedMentions(lexicon));
}

// Expected sets follow from the titles: Seine links to the own book B, or from C to the earlier
// slot A. Without linkIntra, B's own Seine loses to A. Without linkOut, Paris in A stays unlinked.
// Without linkIn on B, Donau stays unlinked and Seine goes to A.
INSTANTIATE_TEST_SUITE_P(
    Cases, BacklinkRules,
    ::testing::Values(
        RuleCase{"wholeWordsInAnyCase", 2, "PARIS, Parisien, Paris-Bar und paris.", {"A:Paris"}},
        RuleCase{"ownBookFirst", 1, "Die Seine", {"B:Seine"}},
        RuleCase{"earlierSlotFirst", 2, "Die Seine", {"A:Seine"}},
        RuleCase{"notItself", 0, "Text und Paris", {"A:Paris"}},
        RuleCase{"notInTagsOrStoredLinks", 2, "<FONT FACE=\"Paris\">x</FONT> <A HREF=\"http://x.de\">Donau</A> Inn",
                 {"C:Inn"}},
        // The own book is then asked in its slot, like any other.
        RuleCase{"withoutLinkIntraInSlotOrder", 1, "Seine Donau", {"A:Seine", "B:Donau"}, false},
        RuleCase{"withoutLinkOutOwnBookOnly", 1, "Seine Paris Donau", {"B:Seine", "B:Donau"}, true, false},
        RuleCase{"withoutLinkInPassedOver", 2, "Seine Donau Paris", {"A:Seine", "A:Paris"}, true, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A library with links in every direction, for changes checked against a freshly built index.
class BacklinkUpdates : public ::testing::Test {
public:
    // Book A is structured, and "Unter" has parent id 3. Texts mention titles across both books,
    // plus the word "Loire", which only a later case turns into a title. The index is built idly,
    // as a start would do, so it must report ready.
    BacklinkUpdates()
        : a(addBook(lexicon, "A",
                    {{"Paris", "Stadt an der Seine"},
                     {"Seine", "Fluss durch Paris, nicht die Loire"},
                     {"Kapitel", "Inhalt"},
                     {"Unter", "Die Seine im Kapitel", 3}},
                    true)),
          b(addBook(lexicon, "B", {{"Donau", "Wie die Seine, nur l\xE4nger als die Loire"}, {"Inn", "Zur Donau"}}))
    {
        fillTermTables(lexicon);
        runIdle(lexicon, index);
        EXPECT_TRUE(index.isReady());
    }

    // The index kept current must agree with one made now, and with the display.
    void expectCurrent()
    {
        // Pending work is finished first, then the kept index is compared with a fresh build and
        // with the display.
        runIdle(lexicon, index);
        BacklinkIndex fresh;
        fresh.build(lexicon);
        EXPECT_EQ(allMentions(lexicon, index), allMentions(lexicon, fresh));
        EXPECT_EQ(allMentions(lexicon, index), displayedMentions(lexicon));
    }

    Lexicon lexicon;
    Book &a;
    Book &b;
    BacklinkIndex index;
};

struct UpdateCase {
    const char *name;
    std::function<void(BacklinkUpdates &)> change;
};

class BacklinkUpdateCases : public BacklinkUpdates, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(BacklinkUpdateCases, agreeWithAFreshIndex)
{
    const std::set<std::string> before = allMentions(lexicon, index);
    GetParam().change(*this);
    expectCurrent();
    // Each change must alter some mention, so a case whose change has no effect cannot pass by
    // comparing two unchanged indexes.
    EXPECT_NE(allMentions(lexicon, index), before) << "the change should have changed some link";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BacklinkUpdateCases,
    ::testing::Values(
        UpdateCase{"titleChanged",
                   [](BacklinkUpdates &t) {
                       t.a.setEntryTitle(0, "Lutetia");
                       t.a.markModified();
                   }},
        UpdateCase{"entryAddedWithAMentionedTitle",
                   [](BacklinkUpdates &t) {
                       // There is no markModified here; adding the entry alone must make the index
                       // notice the new title "Loire", which the texts of Seine and Donau mention.
                       auto entry = t.b.makeEntry();
                       entry->title = "Loire";
                       ASSERT_TRUE(t.b.addEntry(std::move(entry)).ok());
                   }},
        UpdateCase{"targetDeleted",
                   [](BacklinkUpdates &t) {
                       t.a.deleteEntry(t.a.entryAt(1));
                       t.a.markModified();
                   }},
        UpdateCase{"sourceSubtreeDeleted",
                   [](BacklinkUpdates &t) {
                       t.a.deleteEntry(t.a.entryAt(2));
                       t.a.markModified();
                   }},
        UpdateCase{"deletionUndone",
                   [](BacklinkUpdates &t) {
                       const std::vector<int> gone = t.a.deleteEntry(t.a.entryAt(1));
                       t.a.markModified();
                       // The index settles on the deletion before the entries are restored, so the
                       // restore is seen as its own change. The rename then also gives it a title
                       // change to pick up.
                       runIdle(t.lexicon, t.index);
                       t.a.restoreEntries(gone);
                       t.a.setEntryTitle(3, "Unterkapitel");
                       t.a.markModified();
                   }},
        UpdateCase{"bookAdded",
                   [](BacklinkUpdates &t) {
                       addBook(t.lexicon, "C", {{"Loire", "Nicht die Donau"}});
                       // The new book's term table is filled, since the index waits for term
                       // tables before it reads a book.
                       fillTermTables(t.lexicon);
                   }},
        UpdateCase{"bookRemoved",
                   [](BacklinkUpdates &t) {
                       // Only the flag is set; the index must drop B's mentions just from seeing
                       // it.
                       t.b.removed = true;
                   }},
        UpdateCase{"linkOptionChanged",
                   [](BacklinkUpdates &t) {
                       t.a.linkIn = false;
                       t.a.markModified();
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BacklinkUpdates, textSavedIsInAtOnceWithoutARebuild)
{
    a.entryAt(2)->text = "Von Paris zur Donau";
    a.markModified();
    // textChanged must update the index at once, so no work is left. Donau then has two sources:
    // Inn ("Zur Donau") and Kapitel's new text.
    index.textChanged(lexicon, a.idOfIndex(2));
    EXPECT_FALSE(index.hasWork(lexicon));
    expectCurrent();
    EXPECT_EQ(index.sourcesOf(b.idOfIndex(0)).size(), 2u);
}

TEST_F(BacklinkUpdates, moveInTheTreeKeepsTheLinks)
{
    const std::set<std::string> before = allMentions(lexicon, index);
    // Moving Unter to the top level changes the tree only, so every mention must stay as it was.
    asStruct(*a.entryAt(3))->parent = 0;
    a.markModified();
    expectCurrent();
    EXPECT_EQ(allMentions(lexicon, index), before);
}

TEST_F(BacklinkUpdates, textSavedDuringABuildIsNotLost)
{
    a.setEntryTitle(2, "Abschnitt"); // starts a rebuild
    a.markModified();
    // One slice into the rebuild started by the rename; the text saved next must end up in the
    // finished index.
    ASSERT_TRUE(index.step(lexicon, 3)); // the build has read book A's first entries
    a.entryAt(0)->text = "Am Inn";
    a.markModified();
    index.textChanged(lexicon, a.idOfIndex(0));
    expectCurrent();
}

TEST(BacklinkIndex, waitsForTheTermTablesAndCostsEightBytesAMention)
{
    Lexicon lexicon;
    addBook(lexicon, "A", {{"Paris", "Seine"}, {"Seine", "Paris"}});
    BacklinkIndex index;
    // addBook fills no term tables, so the index has no work, step() does nothing and it is not
    // ready. After fillTermTables it finds work, and the two texts give exactly two mentions.
    EXPECT_FALSE(index.hasWork(lexicon));
    EXPECT_FALSE(index.step(lexicon));
    EXPECT_FALSE(index.isReady());
    fillTermTables(lexicon);
    EXPECT_TRUE(index.hasWork(lexicon));
    runIdle(lexicon, index);
    ASSERT_EQ(index.mentionCount(), 2u);
    EXPECT_LE(index.memoryBytes(), index.mentionCount() * 8);
}

// Threads and slice sizes only change the time: a library of many books whose texts name titles
// of every book, with duplicate titles, a book that does not link in and a deleted entry.
TEST(BacklinkIndex, sameForAnyNumberOfThreadsAndSlices)
{
    // The first ten words serve as titles; the rest add markup, an entity and a hyphenated pair to
    // the texts.
    const std::vector<std::string> words = {"Haus", "Baum", "Tor", "Weg", "Feld", "Rad", "Hof", "See",
                                            "Tal", "Ziel", "und", "der", "<B>", "</B>", "&lt;", "Hof-Tor"};
    std::mt19937 rng(4711);
    Lexicon lexicon;
    for (int b = 0; b < 6; ++b) {
        std::vector<TestEntry> entries;
        for (int i = 0; i < 40; ++i) {
            TestEntry e;
            // Entries with i divisible by 3 keep a bare word as title, so titles repeat within and
            // across books. The others get a suffix such as "Tor203" for book 2, entry 3.
            e.title = words[rng() % 10] + (i % 3 ? std::to_string(b * 100 + i) : std::string());
            for (int w = static_cast<int>(rng() % 30); w > 0; --w)
                e.text += words[rng() % words.size()] + (rng() % 4 ? " " : "");
            entries.push_back(e);
        }
        Book &book = addBook(lexicon, "B" + std::to_string(b), entries);
        book.linkIn = b != 2;
        book.linkIntra = b != 4;
    }
    lexicon.book(3)->deleteEntry(lexicon.book(3)->entryAt(5));
    fillTermTables(lexicon);

    const std::set<std::string> shown = displayedMentions(lexicon);
    // At least 100 links are required, so the comparisons below cover real data.
    ASSERT_GT(shown.size(), 100u);
    // For each thread count, a one-call build and idle builds in slices of 1, 13 and 500 entries
    // must all equal the display, with the same mention count.
    for (const int threads : {1, 2, 3, 7}) {
        BacklinkIndex built(threads);
        built.build(lexicon);
        EXPECT_EQ(allMentions(lexicon, built), shown) << threads << " threads, built at once";
        for (const int slice : {1, 13, 500}) {
            BacklinkIndex idle(threads);
            for (int guard = 0; idle.step(lexicon, slice); ++guard)
                ASSERT_LT(guard, 100000);
            EXPECT_EQ(allMentions(lexicon, idle), shown) << threads << " threads, slices of " << slice;
            EXPECT_EQ(idle.mentionCount(), built.mentionCount());
        }
    }
}

TEST(BacklinkRows, excerptMarksTheFirstMention)
{
    Lexicon lexicon;
    Book &book = addBook(lexicon, "Erdkunde",
                         {{"Seine", ""},
                          {"Paris",
                           "<H1>Hauptstadt</H1>Eine<BR>sehr lange Einleitung mit vielen W\xF6rtern vor dem Fluss: "
                           "<B>Seine</B>&amp;Co, danach noch die Seine und ein langer Rest, der nicht mehr "
                           "in den Auszug passt."}});
    book.symbol = 7;
    fillTermTables(lexicon);
    BacklinkIndex index;
    index.build(lexicon);
    // Paris is the only entry whose text mentions Seine, so there is one row, carrying the book's
    // symbol, name and the source's title.
    const std::vector<BacklinkRow> rows = backlinkRows(lexicon, index, book.idOfIndex(0));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].source, book.idOfIndex(1));
    EXPECT_EQ(rows[0].symbol, 7);
    EXPECT_EQ(rows[0].bookName, "Erdkunde");
    EXPECT_EQ(rows[0].title, "Paris");
    // The excerpt drops tags, turns &amp; into "&" and marks the first Seine, the one in bold. The
    // context is cut with "..." at word boundaries on both sides, so the second Seine only shows
    // in the trailing context.
    EXPECT_EQ(rows[0].before, "...mit vielen W\xF6rtern vor dem Fluss: ");
    EXPECT_EQ(rows[0].word, "Seine");
    EXPECT_EQ(rows[0].after, "&Co, danach noch die Seine und ein...");
}

TEST(BacklinkRows, excerptPartsWordsAtLineBreaksNotAtInlineTags)
{
    Lexicon lexicon;
    Book &book = addBook(lexicon, "A", {{"Seine", ""}, {"Paris", "<H1>Paris</H1>An<BR>der <I>Seine</I>.<LI>Mehr"}});
    fillTermTables(lexicon);
    BacklinkIndex index;
    index.build(lexicon);
    const std::vector<BacklinkRow> rows = backlinkRows(lexicon, index, book.idOfIndex(0));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].before + "[" + rows[0].word + "]" + rows[0].after, " Paris An der [Seine]. Mehr");
}

} // namespace
