// The print job's wall time on a line that runs at its speed: the simulator sends its bytes at
// the line rate (--pace), and the job is set against the time the line itself needs for the
// bytes it carried, counted from the simulator's trace.
#include "figure_table.h"
#include "sample_stats.h"
#include "trace_figures.h"
#include "window_rig.h"

#include <chrono>
#include <cstdio>
#include <exception>

using tarvel::bench::FigureTable;
using tarvel::bench::format;
using tarvel::bench::WindowRig;
using tarvel::testing::SimProcess;

namespace {

constexpr int kJobs = 7;
constexpr int kLinesPerJob = 20;
constexpr double kGoalAt9600 = 1.05; // the job within 5 % of the line time

struct SpeedFigures {
    double wallSeconds;            // median over the jobs
    tarvel::bench::WireCount wire; // bytes of one job
    double toolSeconds;            // median of the tool's own time in a job: its reactions to the
                        // register, and its work before the first byte and after the last
};

SpeedFigures measure(WindowRig &rig, const char *port, unsigned speed) {
    const std::string speedText = std::to_string(speed);
    SimProcess sim({"--name", port, "--speed", speedText, "--pace"}, rig.portDir());
    auto window = WindowRig::openWindow();
    if (!WindowRig::connect(*window, port, QString::fromStdString(speedText)))
        throw std::runtime_error("the register at " + speedText + " did not answer the connect");

    std::vector<double> walls, toolTimes;
    tarvel::bench::WireCount wire;
    for (int job = 0; job < kJobs; ++job) {
        std::size_t from = sim.readTrace().size();
        auto start = std::chrono::steady_clock::now();
        WindowRig::runExchange(*window, [&] { window->Button48Click(); });
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        auto trace = sim.readTrace();
        if (trace.size() <= from) throw std::runtime_error("the job sent nothing");
        wire = tarvel::bench::bytesOnWire(trace, from);
        double tool = wall - (trace.back().seconds - trace[from].seconds);
        for (const tarvel::bench::Reaction &r : tarvel::bench::reactions(trace, from))
            tool += r.seconds;
        walls.push_back(wall);
        toolTimes.push_back(tool);
    }
    if (sim.tapeLines().size() != static_cast<std::size_t>(kJobs * kLinesPerJob))
        throw std::runtime_error("not every line at " + speedText + " reached the tape");
    return {tarvel::bench::median(walls), wire, tarvel::bench::median(toolTimes)};
}

int run(int argc, char **argv) {
    WindowRig rig;
    QApplication application(argc, argv);
    FigureTable table;
    const struct {
        const char *port;
        unsigned speed;
    } lines[] = {{"COM1", 9600}, {"COM2", 115200}};
    for (auto [port, speed] : lines) {
        SpeedFigures f = measure(rig, port, speed);
        double floor = tarvel::bench::lineSeconds(f.wire.both(), speed);
        double pacedFloor = tarvel::bench::lineSeconds(f.wire.fromRegister, speed);
        // On a real line the tool's own time comes on top of the line time of both directions;
        // the simulator's share would be the real register's, which is not the tool's to spend.
        double realLineRatio = (floor + f.toolSeconds) / floor;
        double simulatorSeconds = f.wallSeconds - pacedFloor - f.toolSeconds;
        std::printf("print job with a paced register at %u: %d jobs of %d lines\n", speed, kJobs,
                    kLinesPerJob);
        std::printf("  %zu bytes from the tool, %zu from the register a job\n", f.wire.fromTool,
                    f.wire.fromRegister);
        std::printf("  wall %.3f s (median); line time of both directions %.3f s (x%.2f), of "
                    "the register's bytes alone %.3f s\n",
                    f.wallSeconds, floor, f.wallSeconds / floor, pacedFloor);
        std::printf("  the tool's own time %.3f s, the simulator's beyond its line time %.3f s; "
                    "on a real line x%.3f of the line time\n",
                    f.toolSeconds, simulatorSeconds, realLineRatio);

        const bool goal = speed == 9600;
        table.row(format("Print job at %u, paced register: wall time (median of %d)", speed, kJobs),
                  format("%.3f s (line time x%.2f)", f.wallSeconds, f.wallSeconds / floor), "");
        table.row(format("  line time of the job, both directions (%zu bytes)", f.wire.both()),
                  format("%.3f s", floor), "");
        table.row("  line time + the tool's own time (as on a real line)",
                  format("%.3f s + %.3f s: x%.3f", floor, f.toolSeconds, realLineRatio),
                  goal ? format("<= x%.2f", kGoalAt9600) : "",
                  goal ? std::optional<bool>(realLineRatio <= kGoalAt9600) : std::nullopt);
    }
    table.note("Paced print job: a pseudo-terminal carries the tool's bytes at once, whatever the "
               "speed, and only the simulator paces its own; so the wall time beats the line time "
               "of both directions. The figure held against the goal is that line time plus the "
               "tool's own time, read off the trace (its reactions to the register's bytes, and "
               "its work before the first byte and after the last): what the job takes on a real "
               "line with a register that answers at once.");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "paced print: %s\n", error.what());
        return 1;
    }
}
