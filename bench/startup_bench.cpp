// Start-up time to the window shown, and peak memory, of the tool's main window against a bare
// Qt window on the same machine: each probe runs as a child process many times over, and the
// medians are compared. A third probe, the window's widgets without the tool's own work, shows
// how much of the difference is Qt's widgets themselves.
#include "figure_table.h"
#include "sample_stats.h"
#include "window_rig.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

using tarvel::bench::FigureTable;
using tarvel::bench::format;

namespace {

constexpr int kRuns = 20;
// The start within 1.2 times a bare window's; the memory within 1.3 times.
constexpr double kGoalRatio = 1.2;
constexpr double kMemoryGoalRatio = 1.3;

struct Start {
    double seconds;    // from spawn to exit
    double cpuSeconds; // user and system time of all its threads
    long maxRssKiB;
};

double toSeconds(const timeval &time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

Start runOnce(const std::string &program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The offscreen platform's warnings would only clutter the figures.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string name = program;
    char *argv[] = {name.data(), nullptr};

    auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " did not show its window (run it by hand to see why)");
    return {seconds, toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime), usage.ru_maxrss};
}

struct Medians {
    double seconds;
    double maxRssMiB;
};

int run() {
    // Its own settings and port folders, offscreen: the children inherit the environment.
    tarvel::bench::WindowRig rig;
    const std::string tool = TARVEL_STARTUP_TFORM1;
    const std::string form = TARVEL_STARTUP_FORM;
    const std::string bare = TARVEL_STARTUP_BARE;

    // One start of each first, so all find the libraries in the page cache.
    runOnce(tool);
    runOnce(form);
    runOnce(bare);
    std::vector<double> toolSeconds, formSeconds, bareSeconds, toolCpu, bareCpu, toolRss, formRss,
        bareRss;
    for (int i = 0; i < kRuns; ++i) {
        // Taking turns spreads any drift of the machine over all three.
        Start t = runOnce(tool);
        Start f = runOnce(form);
        Start b = runOnce(bare);
        toolSeconds.push_back(t.seconds);
        formSeconds.push_back(f.seconds);
        bareSeconds.push_back(b.seconds);
        toolCpu.push_back(t.cpuSeconds);
        bareCpu.push_back(b.cpuSeconds);
        toolRss.push_back(static_cast<double>(t.maxRssKiB) / 1024);
        formRss.push_back(static_cast<double>(f.maxRssKiB) / 1024);
        bareRss.push_back(static_cast<double>(b.maxRssKiB) / 1024);
    }
    Medians t{tarvel::bench::median(toolSeconds), tarvel::bench::median(toolRss)};
    Medians f{tarvel::bench::median(formSeconds), tarvel::bench::median(formRss)};
    Medians b{tarvel::bench::median(bareSeconds), tarvel::bench::median(bareRss)};
    double timeRatio = t.seconds / b.seconds;
    double rssRatio = t.maxRssMiB / b.maxRssMiB;

    std::printf("start-up to the window exposed, offscreen, median of %d starts each\n", kRuns);
    std::printf("  TForm1:       %.1f ms, max RSS %.1f MiB\n", t.seconds * 1000, t.maxRssMiB);
    std::printf("  its widgets:  %.1f ms, max RSS %.1f MiB (the form alone, no tool logic)\n",
                f.seconds * 1000, f.maxRssMiB);
    std::printf("  bare QWidget: %.1f ms, max RSS %.1f MiB\n", b.seconds * 1000, b.maxRssMiB);
    std::printf("  ratio: time x%.2f, memory x%.2f\n", timeRatio, rssRatio);
    // Work done beside other work (on a second thread) shortens the start but not this.
    std::printf("  processor time: TForm1 %.1f ms, bare QWidget %.1f ms\n",
                tarvel::bench::median(toolCpu) * 1000, tarvel::bench::median(bareCpu) * 1000);

    FigureTable table;
    table.row(format("Start-up to window shown (median of %d)", kRuns),
              format("%.1f ms vs %.1f ms bare QWidget: x%.2f", t.seconds * 1000, b.seconds * 1000,
                     timeRatio),
              format("<= x%.1f", kGoalRatio), timeRatio <= kGoalRatio);
    table.row(
        format("Peak memory, max RSS (median of %d)", kRuns),
        format("%.1f MiB vs %.1f MiB bare QWidget: x%.2f", t.maxRssMiB, b.maxRssMiB, rssRatio),
        format("<= x%.1f", kMemoryGoalRatio), rssRatio <= kMemoryGoalRatio);
    table.row(format("Start-up of its widgets alone (median of %d)", kRuns),
              format("%.1f ms, %.1f MiB: TForm1 x%.2f and x%.2f of it", f.seconds * 1000,
                     f.maxRssMiB, t.seconds / f.seconds, t.maxRssMiB / f.maxRssMiB),
              "no goal: for reference");
    table.note("Start-up and memory: each child process is timed from posix_spawn to its exit "
               "(wait4 gives its max RSS), on the offscreen platform; each probe exits as soon as "
               "its window is exposed.");
    return 0;
}

} // namespace

int main() {
    try {
        return run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "start-up: %s\n", error.what());
        return 1;
    }
}
