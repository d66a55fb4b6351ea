// Processor time of the tool during a port search that finds nothing: nine silent registers,
// every port opening at every speed, so all 63 steps wait out the probe and the pause. Waiting
// must cost next to nothing.
#include "figure_table.h"
#include "support/sim_process.h"
#include "window_rig.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

using tarvel::bench::FigureTable;
using tarvel::bench::format;
using tarvel::bench::WindowRig;
using tarvel::testing::SimProcess;

namespace {

constexpr double kGoalPercent = 1.0;

// User plus system time of the whole process so far, all threads included and child processes left
// out. Only a difference between two calls means anything: 1.20 s before and 1.35 s after make
// 0.15 s spent in between.
double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

int run(int argc, char **argv) {
    // The rig comes before QApplication because it prepares the environment, the offscreen
    // platform included, that Qt reads as it starts. Being declared first, it also outlives the
    // registers that use its port folder.
    WindowRig rig;
    QApplication application(argc, argv);
    std::vector<std::unique_ptr<SimProcess>> registers;
    // Nine ports, COM1 to COM9, at seven speeds each make the 63 steps.
    for (int n = 1; n <= 9; ++n)
        registers.push_back(std::make_unique<SimProcess>(
            std::vector<std::string>{"--name", "COM" + std::to_string(n), "--speed", "115200",
                                     "--probe", "silent"},
            rig.portDir()));
    auto window = WindowRig::openWindow();

    // The processor clock is read before the wall clock here and after it at the end, so its span
    // encloses the timed one and the percentage can err only upwards.
    double cpuBefore = cpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    WindowRig::runExchangeQuietly(*window, [&] { window->Button12Click(); });
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    double cpu = cpuSeconds() - cpuBefore;
    // A second search, watched by a 1 ms timer (whose own ticks would spoil the figure above).
    const double longestBlock = WindowRig::runExchange(*window, [&] { window->Button12Click(); });

    std::size_t probes = 0;
    for (const auto &r : registers)
        probes += r->bytesReceived().size();
    // Either answer, 06 or 15, or a port left connected means the search did find something. The
    // figures would then not be those of a fruitless search, so the run ends before any table row
    // is written.
    if (window->probeAnswer() == "06" || window->probeAnswer() == "15" ||
        window->commPortDriver().Connected()) {
        std::fprintf(stderr, "port search: found a register where none answers\n");
        return 1;
    }

    // For example, 0.16 s of processor time in a 32 s search is 0.5 %, which meets the goal;
    // exactly 1 % would not.
    double percent = 100 * cpu / wall;
    std::printf("fruitless port search over nine silent ports (63 steps, %zu probes sent)\n",
                probes);
    std::printf("  wall %.2f s, CPU %.1f ms: %.3f %% of the wall time\n", wall, cpu * 1000,
                percent);
    std::printf("  longest event-loop block %.1f ms\n", longestBlock);

    FigureTable table;
    table.row("Port search over 9 silent ports, wall time", format("%.1f s", wall),
              "about 32 s (63 x 0.5 s)");
    table.row("  tool's CPU time against wall time",
              format("%.3f %% (%.0f ms)", percent, cpu * 1000), format("< %.0f %%", kGoalPercent),
              percent < kGoalPercent);
    // The limit stands twice, as text and in the comparison, so both must change together.
    table.row("Longest event-loop block during that search", format("%.1f ms", longestBlock),
              "< 20 ms", longestBlock < 20);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "port search: %s\n", error.what());
        return 1;
    }
}
