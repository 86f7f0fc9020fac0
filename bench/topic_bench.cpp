// Rendering a long entry into the in-memory document and converting it back.

#include "topicbenchdata.h"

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
