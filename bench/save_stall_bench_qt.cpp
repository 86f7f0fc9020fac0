// How long the main window's event loop stands still while "Speichern" or the autosave writes the
// largest book of the 50-book library (50 books of 2,000 entries, about 2.5 MB of records each).
// A 1 ms timer ticks throughout; the longest gap between two ticks is the stall the user feels.
// Side by side in one run, on the same book: the save that waits for the write on the interface
// thread (what closing still does, and what "Speichern" did before), the save whose write runs on
// the worker thread, and a stretch of idle ticking as the noise floor of a shared machine.
// background_call_ms is the interface thread's own part of a background save (the snapshot).
// Goal: background_max_gap_ms below 50, measured against idle_max_gap_ms of the same run.

#include "widgetbenchmain.h"
#include "librarydata.h"

#include "app/shell/backgroundsaver.h"
#include "app/shell/mainwindow.h"
#include "core/engine/book.h"
#include "core/engine/lexicon.h"
#include "core/shell/memorysettingsstore.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace kiv;
using Clock = std::chrono::steady_clock;

constexpr int kBooks = 50;
constexpr int kEntriesPerBook = 2000;

struct Fixture {
    bench::GeneratedLibrary library{"save_stall_bench", kBooks, kEntriesPerBook};
    std::unique_ptr<app::MainWindow> window;
    core::Book *largest = nullptr;

    Fixture()
    {
        qputenv("KIV_HOME", QByteArray::fromStdString(library.folder));
        window = std::make_unique<app::MainWindow>(std::make_unique<core::MemorySettingsStore>());
        window->setMessageBoxHandler([](QMessageBox::Icon, const QString &caption, const QString &text) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        });
        window->resize(1000, 700);
        window->show();
        QEventLoop loop;
        QObject::connect(window.get(), &app::MainWindow::libraryLoaded, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        if (!window->isLibraryLoaded())
            bench::fail("the library did not load");
        core::Lexicon &lexicon = *window->lexicon();
        for (int slot = 0; slot < lexicon.bookCount(); ++slot)
            if (!largest ||
                std::filesystem::file_size(lexicon.book(slot)->fileName) > std::filesystem::file_size(largest->fileName))
                largest = lexicon.book(slot);
        std::fprintf(stderr, "save_stall_bench: largest book \"%s\", %.2f MB file\n", largest->name.c_str(),
                     static_cast<double>(std::filesystem::file_size(largest->fileName)) / 1e6);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Ticks every millisecond, runs `start` from the loop after 30 ms and goes on until `done` holds
// for 50 ms more; the longest gap between ticks, in milliseconds.
double longestGap(const std::function<void()> &start, const std::function<bool()> &done)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QEventLoop loop;
    Clock::time_point last = Clock::now();
    const Clock::time_point begin = last;
    Clock::time_point finished{};
    bool started = false;
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (!started && now - begin > std::chrono::milliseconds(30)) {
            started = true;
            start();
            last = Clock::now();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(last - now).count());
        } else if (started && finished == Clock::time_point{} && done()) {
            finished = now;
        } else if (finished != Clock::time_point{} && now - finished > std::chrono::milliseconds(50)) {
            loop.quit();
        }
    });
    ticker.start();
    loop.exec();
    return longest;
}

void BM_SaveLargestBook_StallOfTheEventLoop(benchmark::State &state)
{
    Fixture &f = fixture();
    double idle = 0, waiting = 0, background = 0, backgroundCall = 0;
    for (auto _ : state) {
        idle = std::max(idle, longestGap([] {}, [] { return true; }));

        f.largest->markModified();
        waiting = std::max(waiting, longestGap([&] { f.window->fileSaveAll(); }, [] { return true; }));
        if (f.largest->modified)
            bench::fail("the waiting save did not write the book");

        f.largest->markModified();
        background = std::max(background, longestGap(
                                              [&] {
                                                  // The interface thread's own part: the snapshot.
                                                  const Clock::time_point start = Clock::now();
                                                  f.window->fileSaveAllInBackground();
                                                  backgroundCall = std::max(
                                                      backgroundCall,
                                                      std::chrono::duration<double, std::milli>(Clock::now() - start)
                                                          .count());
                                              },
                                              [&] { return !f.window->saver()->busy(); }));
        if (f.largest->modified)
            bench::fail("the background save did not write the book");
        state.SetIterationTime(background / 1e3);
    }
    state.counters["idle_max_gap_ms"] = idle;
    state.counters["waiting_max_gap_ms"] = waiting;
    state.counters["background_max_gap_ms"] = background;
    state.counters["background_call_ms"] = backgroundCall;
    state.counters["ratio_waiting_to_background"] = waiting / background;
}
BENCHMARK(BM_SaveLargestBook_StallOfTheEventLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return kiv::bench::runWidgetBenchmarks(argc, argv, [] { fixture().window.reset(); });
}
