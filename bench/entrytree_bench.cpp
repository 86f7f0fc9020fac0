// Showing a book of 20,000 entries in the entry tree: one pass over the entries, one stable sort
// of the top level, and the first node selected. Child lists are made on the first expansion.

#include "benchdata.h"

#include "core/bookview/entrytreeindex.h"
#include "core/bookview/statustext.h"
#include "core/engine/book.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace kiv;

constexpr int kEntries = 20000;

// A plain book, or a structured one where every fifth entry is top-level and the others hang
// below an earlier entry (a third of them below the entry just before, which makes deep chains).
std::unique_ptr<core::Book> makeBook(bool structured)
{
    bench::Rng rng(structured ? 7 : 3);
    auto book = std::make_unique<core::Book>();
    book->structured = structured;
    for (int i = 0; i < kEntries; ++i) {
        auto entry = book->makeEntry();
        entry->title = bench::germanTitle(rng);
        entry->isHeading = rng.percent(5);
        if (auto *s = core::asStruct(*entry); s && i > 0 && !rng.percent(20))
            s->parent = book->idOfIndex(rng.percent(33) ? i - 1 : static_cast<int>(rng.below(static_cast<std::size_t>(i))));
        (void)book->addEntry(std::move(entry));
    }
    return book;
}

core::Book &bookFor(bool structured)
{
    static auto plain = makeBook(false);
    static auto tree = makeBook(true);
    return structured ? *tree : *plain;
}

// SetBook, then select the first node: its entry, its expand button and the status text.
void BM_ShowBookSelectFirst(benchmark::State &state)
{
    core::Book &book = bookFor(state.range(0) != 0);
    for (auto _ : state) {
        core::EntryTreeIndex tree(book);
        const core::EntryID first = tree.topLevelAt(0);
        const bool expandable = tree.hasChildrenMark(first);
        std::string status = core::entryPositionText(tree.rowOf(first) + 1, tree.topLevelCount());
        benchmark::DoNotOptimize(expandable);
        benchmark::DoNotOptimize(status.data());
        state.counters["topLevel"] = tree.topLevelCount();
    }
}
BENCHMARK(BM_ShowBookSelectFirst)->Arg(0)->Arg(1)->ArgName("structured")->Unit(benchmark::kMillisecond);

// The first expansion of a node makes every child list of the book in one pass.
void BM_ShowBookExpandFirst(benchmark::State &state)
{
    core::Book &book = bookFor(true);
    for (auto _ : state) {
        core::EntryTreeIndex tree(book);
        int children = 0;
        for (int row = 0; row < tree.topLevelCount() && children == 0; ++row)
            children = tree.childCount(tree.topLevelAt(row));
        benchmark::DoNotOptimize(children);
    }
}
BENCHMARK(BM_ShowBookExpandFirst)->Unit(benchmark::kMillisecond);

// A title changed while typing: the top level is sorted again.
void BM_ResortTopLevel(benchmark::State &state)
{
    core::Book &book = bookFor(false);
    core::EntryTreeIndex tree(book);
    core::Entry &renamed = *book.entryById(tree.topLevelAt(tree.topLevelCount() / 2));
    const std::string title = renamed.title;
    int keystroke = 0;
    for (auto _ : state) {
        renamed.title = title + std::string(1, static_cast<char>('a' + keystroke++ % 26));
        tree.sortTopLevel();
    }
    renamed.title = title;
}
BENCHMARK(BM_ResortTopLevel)->Unit(benchmark::kMillisecond);

// The same keystroke as the book view makes it now: the title and its term change in place and
// the node moves to its sorted row, found by a binary search.
void BM_TitleKeystrokeInPlace(benchmark::State &state)
{
    core::Book &book = bookFor(false);
    book.indexRange(0, kEntries);
    core::EntryTreeIndex tree(book);
    const core::EntryID id = tree.topLevelAt(tree.topLevelCount() / 2);
    const int index = book.indexOfId(id);
    const std::string title = book.entryAt(index)->title;
    int keystroke = 0;
    for (auto _ : state) {
        book.setEntryTitle(index, title + std::string(1, static_cast<char>('a' + keystroke++ % 26)));
        const int to = tree.sortedRowOf(id);
        if (to >= 0)
            tree.moveTopLevel(tree.rowOf(id), to);
        else
            tree.sortTopLevel();
    }
    book.setEntryTitle(index, title);
}
BENCHMARK(BM_TitleKeystrokeInPlace)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
