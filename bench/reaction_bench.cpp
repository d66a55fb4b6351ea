// How fast the tool answers the register: the time from the register's byte to the tool's next
// byte over whole print jobs of the sample receipt, read off the simulator's trace.
#include "figure_table.h"
#include "sample_stats.h"
#include "trace_figures.h"
#include "window_rig.h"

#include <cstdio>
#include <exception>

using tarvel::bench::FigureTable;
using tarvel::bench::format;
using tarvel::bench::WindowRig;
using tarvel::testing::SimProcess;

namespace {

constexpr int kJobs = 10;
constexpr int kLinesPerJob = 20; // the sample receipt as the window starts with it
constexpr double kMedianGoalMs = 0.3;
constexpr double kP99GoalMs = 2.0;

int run(int argc, char **argv) {
    WindowRig rig;
    QApplication application(argc, argv);
    SimProcess sim({"--name", "COM1", "--speed", "115200"}, rig.portDir());
    auto window = WindowRig::openWindow();
    if (!WindowRig::connect(*window, "COM1", "115200")) {
        std::fprintf(stderr, "reaction: the simulated register did not answer the connect\n");
        return 1;
    }

    std::vector<double> reactionsMs, betweenLinesMs;
    for (int job = 0; job < kJobs; ++job) {
        // The connect's exchanges and earlier jobs stay out of the figure.
        std::size_t from = sim.readTrace().size();
        WindowRig::runExchange(*window, [&] { window->Button48Click(); });
        for (const tarvel::bench::Reaction &r : tarvel::bench::reactions(sim.readTrace(), from)) {
            reactionsMs.push_back(r.seconds * 1000);
            // The register's closing EOT, answered by the next line's ENQ: the window's own
            // work between two lines.
            if (r.registerByte == 0x04 && r.toolByte == 0x05)
                betweenLinesMs.push_back(r.seconds * 1000);
        }
    }
    std::size_t printed = sim.tapeLines().size();
    if (printed != static_cast<std::size_t>(kJobs * kLinesPerJob)) {
        std::fprintf(stderr, "reaction: %zu lines on the tape, expected %d\n", printed,
                     kJobs * kLinesPerJob);
        return 1;
    }

    double median = tarvel::bench::median(reactionsMs);
    double p99 = tarvel::bench::percentile(reactionsMs, 0.99);
    double worst = tarvel::bench::percentile(reactionsMs, 1.0);
    std::printf("reaction latency: %d print jobs of %d lines against tarvel-sim at 115200\n", kJobs,
                kLinesPerJob);
    std::printf("  %zu reactions: median %.3f ms, p99 %.3f ms, worst %.3f ms\n", reactionsMs.size(),
                median, p99, worst);
    std::printf("  of them %zu between lines (EOT -> next ENQ): median %.3f ms\n",
                betweenLinesMs.size(), tarvel::bench::median(betweenLinesMs));

    FigureTable table;
    table.row("Reaction latency, median (register byte -> tool's next byte, print job)",
              format("%.3f ms", median), format("< %.1f ms", kMedianGoalMs),
              median < kMedianGoalMs);
    table.row("Reaction latency, p99", format("%.3f ms (%zu reactions)", p99, reactionsMs.size()),
              format("< %.0f ms", kP99GoalMs), p99 < kP99GoalMs);
    table.note("Reaction latency is read off the simulator's trace: it includes the simulator's "
               "own scheduling (its wake-up in poll() and the trace write of every byte), so the "
               "tool's share is smaller than the figure.");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "reaction: %s\n", error.what());
        return 1;
    }
}
