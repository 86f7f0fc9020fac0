// The topic panel with a long entry: from writing the topic number to a finished layout, typing
// into it, reading it back as markup, and whether switching between two entries leaves memory
// behind. The panel is shown at 600 by 400 pixels on the offscreen platform.

#include "widgetbenchmain.h"
#include "topicbenchdata.h"

#include "app/topic/helppanel.h"
#include "app/topic/helprichedit.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace kiv;

struct Fixture {
    Fixture()
    {
        entries[0] = bench::topicBenchEntry(64 * 1024);
        entries[1] = bench::topicBenchEntry(63 * 1024);
        panel = std::make_unique<app::HelpPanel>();
        panel->setOnTopicRequest([this](app::HelpPanel *, core::EntryID id, std::string &caption, std::string &text) {
            caption = "Eintrag " + std::to_string(id);
            text = entries[id % 2];
        });
        panel->setBrowserMode(app::BrowserMode::EditBoth);
        panel->resize(600, 400);
        panel->show();
        QCoreApplication::processEvents();
    }

    // Writes the topic number and waits for the whole document to be laid out.
    void show(core::EntryID id)
    {
        panel->setTopicId(id);
        QTextDocument *doc = panel->textEdit()->document();
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        benchmark::DoNotOptimize(layout->blockBoundingRect(doc->lastBlock()));
        benchmark::DoNotOptimize(layout->documentSize());
    }

    std::string entries[2];
    std::unique_ptr<app::HelpPanel> panel;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ShowTopic(benchmark::State &state)
{
    Fixture &f = fixture();
    core::EntryID id = 2;
    for (auto _ : state) {
        f.show(id++);
        // What the event loop would do between two clicks: paint, and run what was posted.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["chars"] = f.panel->textEdit()->document()->characterCount();
    state.counters["links"] = static_cast<double>(f.panel->textEdit()->links().links().size());
}
BENCHMARK(BM_ShowTopic)->Unit(benchmark::kMillisecond);

// One key typed in the middle of the long entry, with the links following it.
void BM_TypeInLongEntry(benchmark::State &state)
{
    Fixture &f = fixture();
    f.show(2);
    app::HelpRichEdit *text = f.panel->textEdit();
    text->setFocus();
    QTextCursor c = text->textCursor();
    c.setPosition(text->document()->characterCount() / 2);
    text->setTextCursor(c);
    text->setTracking(state.range(0) != 0);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(text, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(text, &release);
    }
    f.show(2);
}
BENCHMARK(BM_TypeInLongEntry)->Unit(benchmark::kMicrosecond)->Arg(1)->Arg(0);

void BM_ReadText(benchmark::State &state)
{
    Fixture &f = fixture();
    f.show(2);
    for (auto _ : state) {
        const std::string markup = f.panel->text();
        benchmark::DoNotOptimize(markup.data());
    }
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);

long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Heap in use and resident size after 100 switches between two long entries, against the
// figures after the first few switches.
void BM_SwitchMemory(benchmark::State &state)
{
    Fixture &f = fixture();
    double heapGrowthKb = 0;
    double rssGrowthKb = 0;
    for (auto _ : state) {
        for (core::EntryID id = 0; id < 10; ++id) {
            f.show(id);
            QCoreApplication::processEvents();
        }
        const auto heapBefore = mallinfo2().uordblks;
        const long rssBefore = residentKb();
        for (core::EntryID id = 0; id < state.range(0); ++id) {
            f.show(id);
            QCoreApplication::processEvents();
        }
        heapGrowthKb = (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore)) / 1024.0;
        rssGrowthKb = static_cast<double>(residentKb() - rssBefore);
    }
    state.counters["heap_growth_kb"] = heapGrowthKb;
    state.counters["rss_growth_kb"] = rssGrowthKb;
}
BENCHMARK(BM_SwitchMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(100)->Arg(300);

} // namespace

int main(int argc, char **argv)
{
    return kiv::bench::runWidgetBenchmarks(argc, argv, [] { fixture().panel.reset(); });
}
