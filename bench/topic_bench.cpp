// Rendering a long entry into the in-memory document and converting it back.

#include "topicbenchdata.h"

#include "core/topic/editmerge.h"
#include "core/topic/markupconverter.h"
#include "core/topic/memorydocument.h"
#include "core/topic/rtfrenderer.h"
#include "core/topic/topicrenderer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kiv::core;

constexpr CharFormat kBaseFont{{}, 10, kBlack};

int countRuns(MemoryDocument &doc)
{
    int runs = 0;
    for (int pos = 0; pos < doc.length(); pos = uniformRunEnd(doc, pos, doc.length(), AttributeMask{}))
        ++runs;
    return runs;
}

void BM_RenderMemory(benchmark::State &state)
{
    const std::string markup = kiv::bench::topicBenchEntry();
    MemoryDocument doc;
    LinkList links;
    for (auto _ : state) {
        renderTopic(markup, kBaseFont, doc, &links, nullptr);
        benchmark::DoNotOptimize(doc.length());
    }
    state.counters["markupBytes"] = static_cast<double>(markup.size());
    state.counters["runs"] = countRuns(doc);
    state.counters["links"] = static_cast<double>(links.links().size());
}
BENCHMARK(BM_RenderMemory)->Unit(benchmark::kMillisecond);

void BM_ConvertMemory(benchmark::State &state)
{
    const std::string markup = kiv::bench::topicBenchEntry();
    MemoryDocument doc;
    LinkList links;
    renderTopic(markup, kBaseFont, doc, &links, nullptr);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string converted = richTextToMarkup(doc, 10, &links);
        size = converted.size();
        benchmark::DoNotOptimize(converted.data());
    }
    state.counters["outputBytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ConvertMemory)->Unit(benchmark::kMillisecond);

// One paragraph of alternating bold and plain runs: the converter must stay linear in the runs
// of a paragraph. Compare 1 MB against 16 times 64 KB.
void BM_ConvertOneParagraph(benchmark::State &state)
{
    const std::string markup = kiv::bench::oneParagraphOfRuns(static_cast<std::size_t>(state.range(0)));
    MemoryDocument doc;
    LinkList links;
    renderTopic(markup, kBaseFont, doc, &links, nullptr);
    for (auto _ : state) {
        const std::string converted = richTextToMarkup(doc, 10, &links);
        benchmark::DoNotOptimize(converted.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ConvertOneParagraph)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Storing an edited entry: one word typed in the middle, the rest kept as stored. Costs a few
// renderings and conversions of the memory document; compare with BM_ConvertMemory, the
// conversion every save makes anyway.
void BM_MergeEdit(benchmark::State &state)
{
    const std::string stored = kiv::bench::topicBenchEntry();
    MemoryDocument doc;
    LinkList links;
    renderTopic(stored, kBaseFont, doc, &links, nullptr);
    const int middle = doc.length() / 2;
    doc.setSelection(middle, 0);
    doc.replaceSelection("Wort ");
    links.shift(middle, 5);
    const std::string edited = richTextToMarkup(doc, 10, &links);
    std::size_t kept = 0;
    for (auto _ : state) {
        const std::string merged = mergeEdit(stored, edited, nullptr);
        kept = merged.size();
        benchmark::DoNotOptimize(merged.data());
    }
    state.counters["storedBytes"] = static_cast<double>(stored.size());
    state.counters["mergedBytes"] = static_cast<double>(kept);
}
BENCHMARK(BM_MergeEdit)->Unit(benchmark::kMillisecond);

void BM_MarkupToRtf(benchmark::State &state)
{
    const std::string markup = kiv::bench::topicBenchEntry();
    for (auto _ : state) {
        const std::string rtf = markupToRtf(markup, kBaseFont, nullptr, nullptr);
        benchmark::DoNotOptimize(rtf.data());
    }
}
BENCHMARK(BM_MarkupToRtf)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
