#include "booktestutil.h"
#include "support/tempdir.h"

#include "core/engine/lexicon.h"
#include "core/engine/parallelbookloader.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kiv::core;
using kiv::test::TempDir;

namespace {

// A library of `books` small books in a folder; book i holds i + 1 entries.
void makeLibrary(const TempDir &dir, Lexicon &lexicon, int books)
{
    for (int i = 0; i < books; ++i) {
        Book book;
        book.name = "B" + std::to_string(i);
        for (int k = 0; k <= i; ++k)
            kiv::test::addEntry(book, "T" + std::to_string(k), std::string(500 * (books - i), 'x'));
        const std::string path = dir.file("b" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".kiv");
        ASSERT_TRUE(book.writeToFile(path));
    }
    lexicon.loadFolder(dir.path());
}

TEST(ParallelBookLoader, callbacksAlternateInSlotOrder_fromTheGivenSlotOn)
{
    TempDir dir;
    Lexicon lexicon;
    makeLibrary(dir, lexicon, 12);
    std::vector<std::string> calls;
    ParallelLoadCallbacks callbacks;
    callbacks.before = [&](int slot) { calls.push_back("before " + std::to_string(slot)); };
    callbacks.loaded = [&](int slot, const Status &status) {
        // The book is complete when it is reported.
        EXPECT_TRUE(status);
        EXPECT_EQ(lexicon.book(slot)->entryCount(), slot + 1);
        EXPECT_EQ(lexicon.book(slot)->name, "B" + std::to_string(slot));
        calls.push_back("loaded " + std::to_string(slot));
    };
    loadBooksInSlotOrder(lexicon, 4, callbacks, 3);
    std::vector<std::string> expected;
    for (int slot = 4; slot < 12; ++slot) {
        expected.push_back("before " + std::to_string(slot));
        expected.push_back("loaded " + std::to_string(slot));
    }
    EXPECT_EQ(calls, expected);
    // The books before `first` are left alone.
    EXPECT_EQ(lexicon.book(3)->entryCount(), 0);
}

// A throw on the calling thread must not leave readers behind on a library that goes away.
TEST(ParallelBookLoader, throwFromACallback_stopsTheLoadAndReachesTheCaller)
{
    TempDir dir;
    auto lexicon = std::make_unique<Lexicon>();
    makeLibrary(dir, *lexicon, 30);
    int reported = 0;
    ParallelLoadCallbacks callbacks;
    callbacks.loaded = [&](int slot, const Status &) {
        ++reported;
        if (slot == 2)
            throw std::runtime_error("genug");
    };
    EXPECT_THROW(loadBooksInSlotOrder(*lexicon, 0, callbacks, 2), std::runtime_error);
    EXPECT_EQ(reported, 3);
    // Every reader has ended: the library can go (a reader still at work would be caught by the
    // sanitizers here).
    lexicon.reset();
}

TEST(ParallelBookLoader, poolIsSmallAndNeverLargerThanTheWork)
{
    EXPECT_EQ(bookLoadThreads(0), 1);
    EXPECT_EQ(bookLoadThreads(1), 1);
    EXPECT_GE(bookLoadThreads(50), 1);
    EXPECT_LE(bookLoadThreads(50), 4);
}

} // namespace
