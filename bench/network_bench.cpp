// The price of a network serial server: reaction latency and the sample print job's wall time
// over loopback RFC 2217 (ser2net in front of tarvel-sim) beside the same on the simulator's
// pseudo-terminal, through the serial-port object the front ends use.
#include "figure_table.h"
#include "sample_stats.h"
#include "trace_figures.h"

#include "exchanges/connect_exchange.h"
#include "exchanges/print_job.h"
#include "link/comm_port_driver.h"
#include "printing/line_markup.h"
#include "printing/sample_receipt.h"
#include "printing/utf8_text.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <sstream>

using tarvel::bench::FigureTable;
using tarvel::bench::format;
using tarvel::testing::Ser2netProcess;
using tarvel::testing::SimProcess;

namespace {

constexpr int kJobs = 7;

struct Figures {
    double reactionMedianMs = 0;
    double reactionP99Ms = 0;
    double jobMedianS = 0;
    std::size_t reactions = 0;
};

std::vector<tarvel::MarkedLine> sampleLines() {
    std::vector<tarvel::MarkedLine> lines;
    std::istringstream text{std::string(tarvel::kInitialSampleText)};
    for (std::string line; std::getline(text, line);)
        lines.push_back(tarvel::markupLine(tarvel::utf8ToCp1251(line)));
    return lines;
}

// Print jobs of the sample receipt through a port named `name`; nothing when it would not print.
std::optional<Figures> measure(SimProcess &sim, const std::string &name) {
    tarvel::TCommPortDriver port;
    port.setPortNameContext({});
    const tarvel::ExchangeContext context;
    const tarvel::ConnectResult connected =
        tarvel::runConnect(port, {name, 115200, "115200", 0x30}, context);
    if (connected.probeAnswer != "06") return std::nullopt;
    const std::vector<tarvel::MarkedLine> lines = sampleLines();
    std::vector<double> reactionsMs, jobsS;
    for (int job = 0; job < kJobs; ++job) {
        const std::size_t from = sim.readTrace().size();
        const auto start = std::chrono::steady_clock::now();
        tarvel::runPrintJob(port, lines, 0x30, context);
        jobsS.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        for (const tarvel::bench::Reaction &r : tarvel::bench::reactions(sim.readTrace(), from))
            reactionsMs.push_back(r.seconds * 1000);
    }
    port.Disconnect();
    return Figures{tarvel::bench::median(reactionsMs), tarvel::bench::percentile(reactionsMs, 0.99),
                   tarvel::bench::median(jobsS), reactionsMs.size()};
}

int run() {
    SimProcess sim({"--name", "COM1", "--speed", "115200"});
    const std::optional<Figures> local = measure(sim, sim.portPath());
    Ser2netProcess server(sim.portPath());
    const std::optional<Figures> network = measure(sim, server.telnetUrl());
    if (!local || !network) {
        std::fprintf(stderr, "network: the simulated register did not answer\n");
        return 1;
    }
    std::printf("network: %d sample print jobs at 115200, pseudo-terminal and loopback RFC 2217\n",
                kJobs);
    FigureTable table;
    table.row("Reaction latency over loopback RFC 2217 (ser2net), median",
              format("%.3f ms vs %.3f ms on the pseudo-terminal", network->reactionMedianMs,
                     local->reactionMedianMs),
              "");
    table.row("  p99",
              format("%.3f ms vs %.3f ms (%zu reactions)", network->reactionP99Ms,
                     local->reactionP99Ms, network->reactions),
              "");
    table.row("Sample print job over loopback RFC 2217, wall time (median of 7)",
              format("%.3f s vs %.3f s on the pseudo-terminal: x%.2f", network->jobMedianS,
                     local->jobMedianS, network->jobMedianS / local->jobMedianS),
              "");
    table.note("Over RFC 2217 a reaction also crosses ser2net twice (socket to pseudo-terminal and "
               "back); ser2net runs with chardelay off, as the README advises.");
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
