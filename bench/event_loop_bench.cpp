// How long the window's event loop is held while an exchange runs: a status query to a register
// that falls silent after the frame (the reply reader waits out all its reads), and the sample
// print job. The window must keep painting and answering the desktop throughout.
#include "figure_table.h"
#include "support/sim_process.h"
#include "window_rig.h"

#include <QAction>
#include <QPlainTextEdit>

#include "app/log/exchange_log_keeper.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <thread>
#include <vector>

using tarvel::bench::FigureTable;
using tarvel::bench::format;
using tarvel::bench::WindowRig;
using tarvel::testing::SimProcess;

namespace {

constexpr double kGoalMs = 20;

int run(int argc, char **argv) {
    WindowRig rig;
    QApplication application(argc, argv);
    FigureTable table;

    {
        // The connect's status query is frame 1; the measured one is frame 2.
        SimProcess sim({"--name", "COM1", "--fault", "silent-after-frame@2"}, rig.portDir());
        auto window = WindowRig::openWindow();
        if (!WindowRig::connect(*window, "COM1", "115200")) throw std::runtime_error("no register");
        QElapsedTimer wall;
        wall.start();
        const double block = WindowRig::runExchange(*window, [&] { window->Button15Click(); });
        std::printf(
            "status query, register silent after the frame: %.1f s, longest block %.1f ms\n",
            static_cast<double>(wall.elapsed()) / 1000, block);
        table.row(
            "Longest event-loop block: status query, register silent after the frame",
            format("%.1f ms (query %.1f s)", block, static_cast<double>(wall.elapsed()) / 1000),
            format("< %.0f ms", kGoalMs), block < kGoalMs);
    }
    {
        SimProcess sim({"--name", "COM1", "--speed", "9600", "--pace"}, rig.portDir());
        auto window = WindowRig::openWindow();
        if (!WindowRig::connect(*window, "COM1", "9600")) throw std::runtime_error("no register");
        // Seven jobs: the worst block of each; the median and the worst of them.
        std::vector<double> blocks;
        QElapsedTimer wall;
        wall.start();
        for (int job = 0; job < 7; ++job)
            blocks.push_back(WindowRig::runExchange(*window, [&] { window->Button48Click(); }));
        std::sort(blocks.begin(), blocks.end());
        const double median = blocks[blocks.size() / 2];
        std::printf("sample print job at 9600, paced register, 7 jobs in %.2f s: longest block "
                    "median %.1f ms, worst %.1f ms\n",
                    static_cast<double>(wall.elapsed()) / 1000, median, blocks.back());
        table.row("Longest event-loop block: sample print job at 9600 (median of 7 jobs)",
                  format("%.1f ms (worst job %.1f ms)", median, blocks.back()),
                  format("< %.0f ms", kGoalMs), median < kGoalMs);
    }
    {
        // 200 000 stray bytes while the exchange log's window is open: the idle drain throws them
        // away and the log counts them, batch by batch.
        SimProcess sim({"--name", "COM1", "--flood-on-usr1", "200000"}, rig.portDir());
        auto window = WindowRig::openWindow();
        if (!WindowRig::connect(*window, "COM1", "115200")) throw std::runtime_error("no register");
        window->exchangeLog().showAction()->trigger();
        QTest::qWait(200);
        const std::size_t before = sim.bytesSent().size();
        // Reading the simulator's trace takes a while once it is long: a thread of its own
        // watches it, so the window's thread only looks at a flag.
        std::atomic<bool> flooded{false};
        std::thread watcher([&] {
            SimProcess::waitUntil([&] { return sim.bytesSent().size() >= before + 200000; }, 60000);
            flooded = true;
        });
        QElapsedTimer wall;
        wall.start();
        const double block = WindowRig::turnEventLoopUntil([&] { return flooded.load(); },
                                                           [&] { sim.sendSignal(SIGUSR1); });
        watcher.join();
        std::printf("200 000 stray bytes with the log window open: %.1f s, longest block %.1f ms\n",
                    static_cast<double>(wall.elapsed()) / 1000, block);
        table.row(
            "Longest event-loop block: 200 000 stray bytes, log window open",
            format("%.1f ms (flood %.1f s)", block, static_cast<double>(wall.elapsed()) / 1000),
            format("< %.0f ms", kGoalMs), block < kGoalMs);
    }
    table.note("Event-loop block: the longest gap between the ticks of a 1 ms timer on the "
               "window's thread while the exchange ran, offscreen; it includes the machine's own "
               "scheduling delays.");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "event loop: %s\n", error.what());
        return 1;
    }
}
