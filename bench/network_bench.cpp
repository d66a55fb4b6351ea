// The price of a network serial server: the sample print job and a status run (connect, probe,
// status query, close) through ser2net in front of tarvel-sim, over tcp:// and rfc2217://,
// beside the same on the simulator's pseudo-terminal. The register sends at the line speed
// (--pace), as a real one does, which is what makes a server hold back a reply's bytes: the
// tool must acknowledge at once, and ser2net's accepter is measured with and without nodelay.
#include "figure_table.h"
#include "sample_stats.h"
#include "trace_figures.h"

#include "exchanges/connect_exchange.h"
#include "exchanges/print_job.h"
#include "link/port_holder.h"
#include "printing/line_markup.h"
#include "printing/sample_receipt.h"
#include "printing/utf8_text.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>

using tarvel::bench::FigureTable;
using tarvel::bench::format;
using tarvel::testing::Ser2netProcess;
using tarvel::testing::SimProcess;

namespace {

constexpr int kJobs = 7;
constexpr int kStatusRuns = 9;
constexpr unsigned kSpeed = 9600;
constexpr const char *kSpeedText = "9600";
constexpr std::uint8_t kPassword = 0x30;
constexpr double kPrintGoal = 1.15; // a job over the network against the pseudo-terminal's
constexpr double kStatusGoal = 1.5; // a status run over rfc2217:// against tcp://'s

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<tarvel::MarkedLine> sampleLines() {
    std::vector<tarvel::MarkedLine> lines;
    std::istringstream text{std::string(tarvel::kInitialSampleText)};
    for (std::string line; std::getline(text, line);)
        lines.push_back(tarvel::markupLine(tarvel::utf8ToCp1251(line)));
    return lines;
}

// One way to the register, and what was measured on it.
struct Route {
    std::string label;
    std::string name;
    std::vector<double> jobsS, reactionsMs, statusRunsS;
};

// A whole status run from a closed port: the connect (with its negotiation), the probe, the
// status query and the close. The serial server lets go of the register's line a moment after
// the previous connection closed, so a run that found the line still held is tried again and
// not counted; how often is said.
double statusRun(tarvel::PortHolder &port, const std::string &name, int &retries) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto start = Clock::now();
        const tarvel::ConnectResult result =
            tarvel::runConnect(port, {name, kSpeed, kSpeedText, kPassword}, {});
        if (result.status && result.status->probeAnswer == "06") return secondsSince(start);
        port.Disconnect();
        ++retries;
    }
    throw std::runtime_error("the simulated register did not answer over " + name);
}

// One round: each route in turn connects, prints the sample receipt and closes, so every route
// sees the machine's load of the same moment.
void round(SimProcess &sim, std::vector<Route> &routes, int &retries) {
    static const std::vector<tarvel::MarkedLine> lines = sampleLines();
    for (Route &route : routes) {
        tarvel::PortHolder port{tarvel::PortNameContext{}};
        route.statusRunsS.push_back(statusRun(port, route.name, retries));
        const std::size_t from = sim.readTrace().size();
        const auto start = Clock::now();
        tarvel::runPrintJob(port, lines, kPassword, {});
        route.jobsS.push_back(secondsSince(start));
        port.Disconnect();
        for (const tarvel::bench::Reaction &r : tarvel::bench::reactions(sim.readTrace(), from))
            route.reactionsMs.push_back(r.seconds * 1000);
    }
}

int run() {
    SimProcess sim({"--name", "COM1", "--speed", kSpeedText, "--pace"});
    Ser2netProcess recipe(sim.portPath(), "9600n81", "9600e71", true);
    Ser2netProcess plain(sim.portPath(), "9600n81", "9600e71", false);
    std::vector<Route> routes{
        {"the pseudo-terminal", sim.portPath(), {}, {}, {}},
        {"tcp:// (ser2net, README recipe)", recipe.rawUrl(), {}, {}, {}},
        {"rfc2217:// (ser2net, README recipe)", recipe.telnetUrl(), {}, {}, {}},
        {"tcp:// (ser2net, its defaults)", plain.rawUrl(), {}, {}, {}},
        {"rfc2217:// (ser2net, its defaults)", plain.telnetUrl(), {}, {}, {}},
    };
    int retries = 0;
    for (int job = 0; job < kJobs; ++job)
        round(sim, routes, retries);
    std::printf("network: %d rounds at %u with a paced register, each route in turn: a status run, "
                "then the sample print job\n",
                kJobs, kSpeed);

    using tarvel::bench::median;
    using tarvel::bench::percentile;
    const Route &local = routes[0];
    FigureTable table;
    for (std::size_t i = 1; i < routes.size(); ++i) {
        const Route &r = routes[i];
        const double ratio = median(r.jobsS) / median(local.jobsS);
        // The goal holds for the README's recipe; ser2net's defaults are shown beside it.
        const bool recipe = i <= 2;
        const std::string measured = format("%.3f s vs %.3f s on the pseudo-terminal: x%.2f",
                                            median(r.jobsS), median(local.jobsS), ratio);
        const std::string figure =
            format("Print job at 9600, paced register, over %s: wall time (median of %d)",
                   r.label.c_str(), kJobs);
        if (recipe)
            table.row(figure, measured, format("<= x%.2f", kPrintGoal), ratio <= kPrintGoal);
        else
            table.row(figure, measured, "");
        table.row("  reaction latency, median and p99",
                  format("%.3f / %.3f ms vs %.3f / %.3f ms (%zu reactions)", median(r.reactionsMs),
                         percentile(r.reactionsMs, 0.99), median(local.reactionsMs),
                         percentile(local.reactionsMs, 0.99), r.reactionsMs.size()),
                  "");
    }
    for (const std::size_t telnet : {std::size_t{2}, std::size_t{4}}) {
        const Route &r = routes[telnet];
        const Route &raw = routes[telnet - 1];
        const double ratio = median(r.statusRunsS) / median(raw.statusRunsS);
        table.row(format("Status run at 9600 (connect, status query, close) over %s vs tcp://, "
                         "median of %d",
                         r.label.c_str(), kJobs),
                  format("%.1f ms vs %.1f ms: x%.2f", median(r.statusRunsS) * 1000,
                         median(raw.statusRunsS) * 1000, ratio),
                  format("<= x%.1f", kStatusGoal), ratio <= kStatusGoal);
    }
    table.note(format(
        "Network rows: ser2net on loopback in front of the paced simulator, the routes taken in "
        "turn in each of %d rounds. A register that sends at line speed hands ser2net a reply "
        "byte by byte. The README recipe (accepter tcp(nodelay), chardelay: false) has ser2net "
        "send "
        "each byte at once; by default it holds a byte for a few character times (chardelay) and "
        "then gathers by Nagle's rule until the tool acknowledges, which it does at once "
        "(TCP_QUICKACK). Status "
        "runs that found the line still held by the previous connection and were run again: %d.",
        kJobs, retries));
    return 0;
}

} // namespace

int main() {
    try {
        return run();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "network: %s\n", error.what());
        return 1;
    }
}
