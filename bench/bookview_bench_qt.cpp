// Showing a book of 20,000 entries in the book view: building the entry tree and selecting its
// first node (which shows that entry, with its automatic links, in the topic panel). The frame
// is on screen (offscreen platform) at the size of the main window's book view.

#include "widgetbenchmain.h"
#include "benchdata.h"

#include "app/bookview/entrytreemodel.h"
#include "app/bookview/lexiconframe.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kiv;

constexpr int kEntries = 20000;

core::Book &makeBook(core::Lexicon &lexicon, const std::string &name, int entries, bool structured,
                     std::uint64_t seed)
{
    bench::Rng rng(seed);
    auto owned = std::make_unique<core::Book>();
    owned->name = name;
    owned->structured = structured;
    core::Book &book = lexicon.addBook(std::move(owned));
    std::vector<std::string> titles;
    for (int i = 0; i < entries; ++i)
        titles.push_back(bench::germanNoun(rng));
    for (int i = 0; i < entries; ++i) {
        auto entry = book.makeEntry();
        entry->title = titles[static_cast<std::size_t>(i)];
        for (int w = 0; w < 60; ++w)
            entry->text += bench::germanTextWord(rng, titles, 10) + (w % 12 == 11 ? ".<br>" : " ");
        // A structured book: every fifth entry is a sub-entry of the entry before its group.
        if (structured && i % 5 != 0)
            core::asStruct(*entry)->parent = book.idOfIndex(i - i % 5);
        book.addEntry(std::move(entry));
    }
    return book;
}

struct Library {
    Library()
    {
        flat = &makeBook(lexicon, "Flach", kEntries, false, 1);
        tree = &makeBook(lexicon, "Baum", kEntries, true, 2);
        small = &makeBook(lexicon, "Klein", 3, false, 3);
        while (!lexicon.indexingDone())
            lexicon.indexStep();
    }
    core::Lexicon lexicon;
    core::Book *flat = nullptr;
    core::Book *tree = nullptr;
    core::Book *small = nullptr;
};

Library &library()
{
    static Library lib;
    return lib;
}

app::LexiconFrame &frame()
{
    static app::LexiconFrame *f = [] {
        auto *made = new app::LexiconFrame;
        made->setLexicon(&library().lexicon);
        made->resize(1000, 650);
        made->show();
        QApplication::processEvents();
        return made;
    }();
    return *f;
}

// arg 0: the flat book, 1: the structured one; arg 1: also let the window lay out and paint.
void BM_ShowBookAndSelectFirst(benchmark::State &state)
{
    Library &lib = library();
    app::LexiconFrame &f = frame();
    core::Book *book = state.range(0) ? lib.tree : lib.flat;
    const bool paint = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.setBook(lib.small);
        f.selectNode(f.treeModel()->index(0, 0));
        QApplication::processEvents();
        state.ResumeTiming();

        f.setBook(book);
        f.selectNode(f.treeModel()->index(0, 0));
        if (paint) {
            f.topicsView()->viewport()->repaint();
            f.helpPanel()->repaint();
        }
        benchmark::DoNotOptimize(f.focusedEntryId());
    }
    state.counters["topLevel"] = f.topLevelCount();
}
BENCHMARK(BM_ShowBookAndSelectFirst)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"structured", "paint"})
    ->Unit(benchmark::kMillisecond);

// One keystroke in the title of an entry of the big book: store, re-sort, repaint the node.
// On a shared, busy machine (CPU time, side by side): 3.1-3.5 ms while the whole level was
// sorted again; 4.1-4.4 us now that the node moves by a binary search and the term in place.
void BM_TitleKeystroke(benchmark::State &state)
{
    Library &lib = library();
    app::LexiconFrame &f = frame();
    f.setBook(lib.flat);
    f.selectNode(f.treeModel()->index(0, 0));
    const core::EntryID id = f.focusedEntryId();
    core::Entry *entry = lib.flat->entryById(id);
    const std::string original = entry->title;
    int n = 0;
    for (auto _ : state) {
        // What helpPanel1TitleChange does for one changed character, through the save path.
        const std::string title = original + static_cast<char>('a' + n++ % 26);
        f.helpPanel1TopicSave(f.helpPanel(), id, title, entry->text);
    }
}
BENCHMARK(BM_TitleKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return kiv::bench::runWidgetBenchmarks(argc, argv);
}
