// Building the display text of a large entry in a large library: 50 books of 2,000 titles each,
// all term tables filled, and a 64 KB text of which about every fifth word is a title.

#include "benchdata.h"

#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/topic/autolinker.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kiv;

constexpr int kBooks = 50;
constexpr int kTitlesPerBook = 2000;
constexpr std::size_t kTextBytes = 64 * 1024;

struct Library {
    core::Lexicon lexicon;
    std::vector<std::string> terms; // the single-word titles, for the running text
    std::string text;
};

std::string makeText(bench::Rng &rng, const std::vector<std::string> &terms, int termPercent)
{
    std::string text;
    int sentence = 0;
    while (text.size() < kTextBytes) {
        std::string word = bench::germanTextWord(rng, terms, termPercent);
        if (rng.percent(3))
            word = "<B>" + word + "</B>";
        text += word;
        if (++sentence % 12 == 0)
            text += rng.percent(20) ? ".<br>" : ". ";
        else
            text += rng.percent(6) ? ", " : " ";
    }
    return text;
}

const Library &library()
{
    static const Library lib = [] {
        Library l;
        bench::Rng rng(20240611);
        for (int b = 0; b < kBooks; ++b) {
            auto book = std::make_unique<core::Book>();
            book->name = "Buch " + std::to_string(b);
            for (int i = 0; i < kTitlesPerBook; ++i) {
                auto entry = std::make_unique<core::Entry>();
                entry->title = bench::germanTitle(rng);
                if (entry->title.find(' ') == std::string::npos)
                    l.terms.push_back(entry->title);
                (void)book->addEntry(std::move(entry));
            }
            l.lexicon.addBook(std::move(book));
        }
        while (!l.lexicon.indexingDone())
            l.lexicon.indexStep();
        l.text = makeText(rng, l.terms, 22);
        return l;
    }();
    return lib;
}

// A title change as the book view makes it.
void retitle(core::Book &book, int index, const std::string &title)
{
    book.setEntryTitle(index, title);
    book.markModified();
}

std::size_t countLinks(const std::string &shown)
{
    std::size_t links = 0;
    for (std::size_t p = shown.find("<A HREF="); p != std::string::npos; p = shown.find("<A HREF=", p + 1))
        ++links;
    return links;
}

// The book view's case: the linker's index was built by an earlier display.
void BM_AutoLink64K(benchmark::State &state)
{
    const Library &lib = library();
    const core::Book &current = *lib.lexicon.book(kBooks / 2);
    const core::EntryID id = current.idOfIndex(0);
    core::AutoLinker linker;
    std::string shown = linker.link(lib.lexicon, current, id, lib.text);
    for (auto _ : state) {
        shown = linker.link(lib.lexicon, current, id, lib.text);
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["links"] = static_cast<double>(countLinks(shown));
    state.counters["bytes"] = static_cast<double>(lib.text.size());
}
BENCHMARK(BM_AutoLink64K)->Unit(benchmark::kMicrosecond);

// The first display after a term table changed: the index is built from the library's 100,000
// titles, then used.
void BM_AutoLink64KWithIndexBuild(benchmark::State &state)
{
    const Library &lib = library();
    const core::Book &current = *lib.lexicon.book(kBooks / 2);
    for (auto _ : state) {
        core::AutoLinker linker(core::AutoLinker::IndexUse::Always);
        std::string shown = linker.link(lib.lexicon, current, current.idOfIndex(0), lib.text);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_AutoLink64KWithIndexBuild)->Unit(benchmark::kMicrosecond);

// A display right after an edit in the current book: one entry's text is stored and another's
// title changes (as typing in the title does), then the 64 KB text is shown with the same linker.
// To be compared with BM_AutoLink64K in the same run; the link count must stay the same.
// Measured on a shared, busy 2-core machine (CPU time, before and after side by side in one run):
// when every change emptied the book's term table and the index was built anew, 11.6-12.9 ms
// against 1.0-1.1 ms without an edit, with 1,954 links instead of 1,980; kept in place,
// 1.0-1.06 ms against 0.89-1.18 ms, with all 1,980 links.
void BM_AutoLink64KAfterEdit(benchmark::State &state)
{
    Library &lib = const_cast<Library &>(library());
    core::Book &current = *lib.lexicon.book(kBooks / 2);
    const core::EntryID id = current.idOfIndex(0);
    core::Entry &edited = *current.entryAt(1);
    const int renamed = 2;
    const std::string title = current.entryAt(renamed)->title;
    core::AutoLinker linker;
    std::string shown = linker.link(lib.lexicon, current, id, lib.text);
    int n = 0;
    for (auto _ : state) {
        edited.text += "x";
        current.markModified();
        retitle(current, renamed, title + static_cast<char>('a' + n++ % 26));
        shown = linker.link(lib.lexicon, current, id, lib.text);
        benchmark::DoNotOptimize(shown.data());
    }
    retitle(current, renamed, title);
    state.counters["links"] = static_cast<double>(countLinks(shown));
}
BENCHMARK(BM_AutoLink64KAfterEdit)->Unit(benchmark::kMicrosecond);

// Without the index: every word asks the current book, then each book of the library in turn.
void BM_AutoLink64KPlainLookups(benchmark::State &state)
{
    const Library &lib = library();
    const core::Book &current = *lib.lexicon.book(kBooks / 2);
    core::AutoLinker linker(core::AutoLinker::IndexUse::Never);
    for (auto _ : state) {
        std::string shown = linker.link(lib.lexicon, current, current.idOfIndex(0), lib.text);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_AutoLink64KPlainLookups)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
