#include "core/backlinks/backlinkindex.h"
#include "core/backlinks/backlinkstore.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/engine/parallelbookloader.h"
#include "support/casename.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kiv::test::PrintTo; // table cases print as their names
using kiv::test::TempDir;

using namespace kiv::core;

void writeBook(const std::string &path, const std::string &name,
               const std::vector<std::pair<std::string, std::string>> &entries)
{
    Book book;
    book.name = name;
    for (const auto &[title, text] : entries) {
        auto entry = book.makeEntry();
        entry->title = title;
        entry->text = text;
        ASSERT_TRUE(book.addEntry(std::move(entry)).ok());
    }
    ASSERT_TRUE(book.writeToFile(path).ok());
}

// Three books that link across each other, written to a folder.
class BacklinkStore : public ::testing::Test {
protected:
    BacklinkStore()
    {
        writeBook(dir.file("a.kiv"), "A", {{"Paris", "An der Seine, nahe der Loire"}, {"Seine", "Durch Paris"}});
        writeBook(dir.file("b.kiv"), "B", {{"Loire", "Nicht die Seine"}, {"Donau", "Wie die Loire, nur nach Wien"}});
        writeBook(dir.file("c.kiv"), "C", {{"Wien", "An der Donau"}, {"Rom", "Weit von Paris und Wien"}});
    }

    // The library as a start reads it, term tables filled.
    std::unique_ptr<Lexicon> start()
    {
        auto lexicon = std::make_unique<Lexicon>();
        lexicon->loadFolder(dir.path());
        loadBooksInSlotOrder(*lexicon, 0, {});
        while (!lexicon->indexingDone())
            lexicon->indexStep();
        return lexicon;
    }

    // The index a start makes with the store, in idle slices, and what a fresh build says.
    struct Run {
        std::vector<std::vector<EntryID>> sources; // per entry of the library, in order
        std::vector<std::vector<EntryID>> fresh;
        int fromStore = 0;
    };
    Run run()
    {
        const auto lexicon = start();
        BacklinkIndex kept(2);
        kept.keepBetweenRuns(store);
        for (int guard = 0; kept.step(*lexicon, 1); ++guard)
            EXPECT_LT(guard, 1000);
        BacklinkIndex fresh(1);
        fresh.build(*lexicon);
        Run r;
        for (int slot = 0; slot < lexicon->bookCount(); ++slot)
            for (int i = 0; i < lexicon->book(slot)->entryCount(); ++i) {
                r.sources.push_back(kept.sourcesOf(lexicon->book(slot)->idOfIndex(i)));
                r.fresh.push_back(fresh.sourcesOf(lexicon->book(slot)->idOfIndex(i)));
            }
        r.fromStore = kept.booksFromStore();
        return r;
    }

    TempDir dir;
    TempDir cache;
    std::string store = cache.file("erwaehnt.idx");
};

TEST_F(BacklinkStore, secondStartTakesEveryBookFromTheStore)
{
    const Run first = run();
    EXPECT_EQ(first.fromStore, 0);
    EXPECT_EQ(first.sources, first.fresh);
    const Run second = run();
    EXPECT_EQ(second.fromStore, 3);
    EXPECT_EQ(second.sources, second.fresh);
    EXPECT_EQ(second.sources, first.sources);
}

TEST_F(BacklinkStore, aBookWrittenAnewIsReadAgain)
{
    run();
    writeBook(dir.file("b.kiv"), "B", {{"Loire", "Bis Rom"}, {"Donau", "Nach Wien und Paris"}});
    const Run r = run();
    EXPECT_EQ(r.fromStore, 2);
    EXPECT_EQ(r.sources, r.fresh);
}

TEST_F(BacklinkStore, aNewTitleAnywhereMakesEveryBookBeReadAgain)
{
    run();
    // "Nahe" now names an entry: book A's text links to it, though A's file is the same.
    writeBook(dir.file("c.kiv"), "C", {{"Wien", "An der Donau"}, {"Nahe", "Ein Fluss"}});
    const Run r = run();
    EXPECT_EQ(r.fromStore, 0);
    EXPECT_EQ(r.sources, r.fresh);
}

TEST_F(BacklinkStore, aBookChangedAndNotSavedIsNotKept)
{
    auto lexicon = start();
    lexicon->book(0)->entryAt(1)->text = "Durch Wien";
    lexicon->book(0)->markModified();
    BacklinkIndex index;
    index.keepBetweenRuns(store);
    index.build(*lexicon);
    // The next start reads A from its file, which still says "Durch Paris".
    const Run r = run();
    EXPECT_EQ(r.fromStore, 2);
    EXPECT_EQ(r.sources, r.fresh);
}

TEST_F(BacklinkStore, aTextSavedDuringABuildIsNotTakenFromTheStore)
{
    run();
    auto lexicon = start();
    // Book A is changed, so it is read in every build, which gives a build time; B and C come
    // from the store.
    lexicon->book(0)->entryAt(1)->text = "Durch Rom";
    lexicon->book(0)->markModified();
    BacklinkIndex index;
    index.keepBetweenRuns(store);
    while (index.step(*lexicon, 1)) {
    }
    ASSERT_EQ(index.booksFromStore(), 2);
    // B's term table made anew: the index is made anew too, and the store still fits.
    lexicon->book(1)->invalidateTerms();
    lexicon->book(1)->indexRange(0, lexicon->book(1)->entryCount() - 1);
    ASSERT_TRUE(index.step(*lexicon, 1)); // the new build has begun; book C lies ahead
    lexicon->book(2)->entryAt(0)->text = "An der Loire";
    lexicon->book(2)->markModified();
    index.textChanged(*lexicon, lexicon->book(2)->idOfIndex(0));
    while (index.step(*lexicon, 1)) {
    }
    BacklinkIndex fresh;
    fresh.build(*lexicon);
    const EntryID loire = lexicon->book(1)->idOfIndex(0);
    EXPECT_EQ(index.sourcesOf(loire), fresh.sourcesOf(loire));
    EXPECT_EQ(index.booksFromStore(), 1);
}

// A store that is not exactly what was written is never believed, and never breaks a start.
struct DamageCase {
    const char *name;
    std::function<void(std::string &bytes)> damage;
};

class BacklinkStoreDamage : public BacklinkStore, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(BacklinkStoreDamage, isIgnored)
{
    run();
    std::string bytes = kiv::test::readFile(store);
    ASSERT_GT(bytes.size(), 100u);
    GetParam().damage(bytes);
    kiv::test::writeFile(store, bytes);
    const Run r = run();
    EXPECT_EQ(r.fromStore, 0);
    EXPECT_EQ(r.sources, r.fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BacklinkStoreDamage,
    ::testing::Values(DamageCase{"empty", [](std::string &b) { b.clear(); }},
                      DamageCase{"cutShort", [](std::string &b) { b.resize(b.size() - 9); }},
                      DamageCase{"headerOnly", [](std::string &b) { b.resize(40); }},
                      DamageCase{"byteTurnedInAMention", [](std::string &b) { b[b.size() - 12] ^= 0x10; }},
                      DamageCase{"longer", [](std::string &b) { b += "x"; }},
                      DamageCase{"countClaimsTheWorld",
                                 [](std::string &b) {
                                     for (int k = 24; k < 32; ++k)
                                         b[static_cast<std::size_t>(k)] = '\xFF';
                                 }},
                      DamageCase{"otherFormat", [](std::string &b) { b[4] = 9; }},
                      DamageCase{"notOurs", [](std::string &b) { b.replace(0, 4, "VZLC"); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BacklinkStore, unwritableStoreOnlyCostsTheNextStartItsTime)
{
    store = dir.file("kein/Ordner/erwaehnt.idx");
    const Run first = run();
    EXPECT_EQ(first.sources, first.fresh);
    EXPECT_EQ(run().fromStore, 0);
}

} // namespace
