// How fast the tool answers the register: the time from the register's byte to the tool's next
// byte over whole print jobs of the sample receipt, read off the simulator's trace.
#include "figure_table.h"
#include "sample_stats.h"
#include "trace_figures.h"
#include "window_rig.h"

#include "app/log/exchange_log_keeper.h"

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

struct Figures {
    std::vector<double> reactionsMs, betweenLinesMs;
};

// One print job of the sample receipt; its reactions go into `figures`.
void printJob(TForm1 &window, SimProcess &sim, Figures &figures) {
    // The connect's exchanges and earlier jobs stay out of the figure.
    std::size_t from = sim.readTrace().size();
    WindowRig::runExchange(window, [&] { window.Button48Click(); });
    for (const tarvel::bench::Reaction &r : tarvel::bench::reactions(sim.readTrace(), from)) {
        figures.reactionsMs.push_back(r.seconds * 1000);
        // The register's closing EOT, answered by the next line's ENQ: the window's own work
        // between two lines.
        if (r.registerByte == 0x04 && r.toolByte == 0x05)
            figures.betweenLinesMs.push_back(r.seconds * 1000);
    }
}

void print(const char *state, const Figures &figures) {
    std::printf("  %s: %zu reactions: median %.3f ms, p99 %.3f ms, worst %.3f ms; between "
                "lines median %.3f ms\n",
                state, figures.reactionsMs.size(), tarvel::bench::median(figures.reactionsMs),
                tarvel::bench::percentile(figures.reactionsMs, 0.99),
                tarvel::bench::percentile(figures.reactionsMs, 1.0),
                tarvel::bench::median(figures.betweenLinesMs));
}

int run(int argc, char **argv) {
    WindowRig rig;
    QApplication application(argc, argv);
    SimProcess sim({"--name", "COM1", "--speed", "115200"}, rig.portDir());
    auto window = WindowRig::openWindow();
    if (!WindowRig::connect(*window, "COM1", "115200")) {
        std::fprintf(stderr, "reaction: the simulated register did not answer the connect\n");
        return 1;
    }

    // The log records every exchange into its store, as the tool ships. For comparison only,
    // the bench also runs jobs with the store taken off (nothing records); the two states
    // alternate job by job, so the machine's load falls on both alike.
    tarvel::ExchangeLog &log = window->exchangeLog().log();
    tarvel::LogLineStore &store = window->exchangeLog().store();
    Figures recording, silent;
    for (int job = 0; job < 2 * kJobs; ++job) {
        const bool record = job % 2 == 0;
        if (!record) log.detach(store);
        printJob(*window, sim, record ? recording : silent);
        if (!record) log.attach(store);
    }
    std::size_t printed = sim.tapeLines().size();
    if (printed != static_cast<std::size_t>(2 * kJobs * kLinesPerJob)) {
        std::fprintf(stderr, "reaction: %zu lines on the tape, expected %d\n", printed,
                     2 * kJobs * kLinesPerJob);
        return 1;
    }

    const double median = tarvel::bench::median(recording.reactionsMs);
    const double p99 = tarvel::bench::percentile(recording.reactionsMs, 0.99);
    const double silentMedian = tarvel::bench::median(silent.reactionsMs);
    const double silentP99 = tarvel::bench::percentile(silent.reactionsMs, 0.99);
    std::printf("reaction latency: %d print jobs of %d lines in each state against tarvel-sim at "
                "115200\n",
                kJobs, kLinesPerJob);
    print("log recording (as shipped)", recording);
    print("log not recording (bench only)", silent);

    FigureTable table;
    table.row("Reaction latency, median (register byte -> tool's next byte, print job), log "
              "recording",
              format("%.3f ms", median), format("< %.1f ms", kMedianGoalMs),
              median < kMedianGoalMs);
    table.row("Reaction latency, p99, log recording",
              format("%.3f ms (%zu reactions)", p99, recording.reactionsMs.size()),
              format("< %.0f ms", kP99GoalMs), p99 < kP99GoalMs);
    table.row("  the same with the log not recording (comparison only)",
              format("median %.3f ms, p99 %.3f ms", silentMedian, silentP99), "");
    table.note("Reaction latency is read off the simulator's trace: it includes the simulator's "
               "own scheduling (its wake-up in poll() and the trace write of every byte), so the "
               "tool's share is smaller than the figure.");
    table.note("The exchange log records from the start of the program; the comparison row runs "
               "every other job with its store taken off, so both states share the machine's "
               "load.");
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
