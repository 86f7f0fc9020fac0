// Rendering a long entry into a QTextDocument through the adapter, against building the same
// document with QTextCursor inserts; and converting it back. The documents are headless and
// belong to no view; every build runs inside one edit block.

#include "widgetbenchmain.h"
#include "topicbenchdata.h"

#include "app/topic/qtcodec.h"
#include "app/topic/qtextdocumentadapter.h"
#include "core/topic/markupconverter.h"
#include "core/topic/memorydocument.h"
#include "core/topic/topicrenderer.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kiv;
using core::CharFormat;

// Base character format for every render in this file: default style, size 10, black.
constexpr CharFormat kBaseFont{{}, 10, core::kBlack};

// What the renderer produces, as runs and paragraph formats, ready for QTextCursor.
struct Plan {
    // One stretch of text whose characters all share one format, so a single insertText call can
    // add it.
    struct Run {
        QString text; // paragraph separators for breaks
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    std::vector<core::ParagraphFormat> paragraphs;
};

// Renders the markup once into the in-memory document, then cuts it at each point where the format
// changes (uniformRunEnd with an empty mask) and turns every stretch into a Qt run. The benchmark
// calls this outside its timed loop, so only the Qt inserts are timed.
Plan planOf(const std::string &markup)
{
    core::MemoryDocument doc;
    core::renderTopic(markup, kBaseFont, doc, nullptr, nullptr);
    Plan plan;
    const std::string text = doc.text();
    for (int pos = 0; pos < doc.length();) {
        const int end = core::uniformRunEnd(doc, pos, doc.length(), core::AttributeMask{});
        const CharFormat f = doc.formatAt(pos);
        QTextCharFormat q;
        q.setFontWeight(f.style.bold ? QFont::Bold : QFont::Normal);
        q.setFontItalic(f.style.italic);
        q.setFontUnderline(f.style.underline);
        q.setFontPointSize(f.size);
        q.setForeground(QColor(f.color.red, f.color.green, f.color.blue));
        std::string piece = text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos));
        QString qtext;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            // A '\r' and the character after it become one paragraph separator.
            // QTextCursor::insertText splits blocks there.
            if (piece[i] == '\r') {
                qtext += QChar::ParagraphSeparator;
                ++i;
            } else {
                qtext += app::toQString(piece.substr(i, 1));
            }
        }
        plan.runs.push_back({qtext, q});
        pos = end;
    }
    // Paragraph formats are read line by line: an empty selection at a line's start makes
    // paragraphFormat report that line.
    for (int i = 0; i < doc.lineCount(); ++i) {
        doc.setSelection(doc.lineStart(i), 0);
        plan.paragraphs.push_back(doc.paragraphFormat());
    }
    return plan;
}

// Inserts all runs first, then walks the document's blocks alongside plan.paragraphs, one block
// per planned paragraph. Consecutive bullet paragraphs share one list, and any other paragraph
// ends it. For example, bullet, bullet, plain, bullet gives two lists, one of two blocks and one
// of one.
void buildDirect(QTextDocument &doc, const Plan &plan)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (const Plan::Run &run : plan.runs)
        cursor.insertText(run.text, run.format);
    QTextList *list = nullptr;
    QTextBlock block = doc.begin();
    for (const core::ParagraphFormat &p : plan.paragraphs) {
        // Left alignment is the block default, so only centered and right-aligned blocks get a
        // merged format.
        if (p.alignment != core::Alignment::Left) {
            QTextBlockFormat f;
            f.setAlignment(p.alignment == core::Alignment::Center ? Qt::AlignHCenter : Qt::AlignRight);
            QTextCursor(block).mergeBlockFormat(f);
        }
        if (p.numbering == core::Numbering::Bullet) {
            if (list)
                list->add(block);
            else
                list = QTextCursor(block).createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        block = block.next();
    }
    cursor.endEditBlock();
}

// The inner scope destroys the adapter before endEditBlock, so anything it does on destruction
// still falls inside the one edit block.
void renderThroughAdapter(QTextDocument &doc, const std::string &markup, core::LinkList &links)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    {
        app::QTextDocumentAdapter adapter(&doc);
        core::renderTopic(markup, kBaseFont, adapter, &links, nullptr);
    }
    cursor.endEditBlock();
}

// A fresh document each iteration means every build starts empty. The runs counter shows how many
// insertText calls one build makes.
void BM_BuildDirect(benchmark::State &state)
{
    const Plan plan = planOf(bench::topicBenchEntry());
    for (auto _ : state) {
        QTextDocument doc;
        buildDirect(doc, plan);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.counters["runs"] = static_cast<double>(plan.runs.size());
}
BENCHMARK(BM_BuildDirect)->Unit(benchmark::kMillisecond);

void BM_RenderAdapter(benchmark::State &state)
{
    const std::string markup = bench::topicBenchEntry();
    for (auto _ : state) {
        QTextDocument doc;
        core::LinkList links;
        renderThroughAdapter(doc, markup, links);
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_RenderAdapter)->Unit(benchmark::kMillisecond);

// The document is rendered once. Only the conversion back to markup is timed, and it gets the
// links collected by that render.
void BM_ConvertAdapter(benchmark::State &state)
{
    const std::string markup = bench::topicBenchEntry();
    QTextDocument doc;
    core::LinkList links;
    renderThroughAdapter(doc, markup, links);
    app::QTextDocumentAdapter adapter(&doc);
    for (auto _ : state) {
        const std::string converted = core::richTextToMarkup(adapter, 10, &links);
        benchmark::DoNotOptimize(converted.data());
    }
}
BENCHMARK(BM_ConvertAdapter)->Unit(benchmark::kMillisecond);

// One paragraph of alternating bold and plain runs through the adapter: linear in the runs of
// a paragraph. Compare 1 MB against 16 times 64 KB.
void BM_ConvertAdapterOneParagraph(benchmark::State &state)
{
    // state.range(0) is the markup size in bytes. SetBytesProcessed below turns the timing into
    // bytes per second, so equal rates across sizes mean linear conversion.
    const std::string markup = bench::oneParagraphOfRuns(static_cast<std::size_t>(state.range(0)));
    QTextDocument doc;
    core::LinkList links;
    renderThroughAdapter(doc, markup, links);
    app::QTextDocumentAdapter adapter(&doc);
    for (auto _ : state) {
        const std::string converted = core::richTextToMarkup(adapter, 10, &links);
        benchmark::DoNotOptimize(converted.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
// The sizes are 65,536, 262,144 and 1,048,576 bytes. The largest is 16 times the smallest, so a
// linear converter takes about 16 times as long on it.
BENCHMARK(BM_ConvertAdapterOneParagraph)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// For comparison: the same rendering without an edit block.
void BM_RenderAdapterNoEditBlock(benchmark::State &state)
{
    const std::string markup = bench::topicBenchEntry();
    for (auto _ : state) {
        QTextDocument doc;
        core::LinkList links;
        // Without an edit block, the adapter is flushed by hand before characterCount is read, so
        // the count covers everything the render produced.
        app::QTextDocumentAdapter adapter(&doc);
        core::renderTopic(markup, kBaseFont, adapter, &links, nullptr);
        adapter.flush();
        benchmark::DoNotOptimize(doc.characterCount());
    }
}
BENCHMARK(BM_RenderAdapterNoEditBlock)->Unit(benchmark::kMillisecond);

} // namespace

// Entry goes through runWidgetBenchmarks rather than BENCHMARK_MAIN, which the other benchmark
// files here use.
int main(int argc, char **argv)
{
    return kiv::bench::runWidgetBenchmarks(argc, argv);
}
