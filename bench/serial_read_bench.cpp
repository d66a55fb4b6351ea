// How fast ReadByte hands over a byte that arrives while it waits, and what an unanswered
// read costs in processor time. Prints figures; passes or fails nothing.
#include "figure_table.h"
#include "link/comm_port_driver.h"
#include "support/pty_pair.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double cpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * (v.size() - 1))];
}

} // namespace

int main() {
    // Declared before the port, so the pseudo-terminal is still there when the port is destroyed.
    tarvel::testing::PtyPair pty;
    tarvel::TCommPortDriver port;
    port.setPortNameContext({});
    port.setPortName(pty.slavePath());
    if (!port.Connect()) {
        std::fprintf(stderr, "cannot open %s\n", pty.slavePath().c_str());
        return 1;
    }

    // A writer thread puts one byte on the line while ReadByte is already waiting.
    constexpr int rounds = 2000;
    std::vector<double> latencyUs;
    // Written by the writer thread and read by this one, in raw clock ticks.
    std::atomic<Clock::rep> sentAt{0};
    for (int i = 0; i < rounds; ++i) {
        std::thread writer([&] {
            // The pause gives this thread time to get into ReadByte before the byte is sent.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            // Stamped before the write, so the cost of the write itself is part of the latency.
            sentAt = Clock::now().time_since_epoch().count();
            pty.write({0x06});
        });
        std::uint8_t b = 0;
        port.ReadByte(b);
        // Taken before the join, which would otherwise add the thread's ending to the figure.
        auto got = Clock::now().time_since_epoch().count();
        writer.join();
        // Ticks are taken as nanoseconds: 45000 of them become 45.0 us.
        latencyUs.push_back(static_cast<double>(got - sentAt.load()) / 1000.0);
    }

    constexpr int silentReads = 10;
    double cpuBefore = cpuSeconds();
    auto wallBefore = Clock::now();
    std::uint8_t b = 0;
    // Every writer has been joined by now, so nothing arrives and the processor time is that of
    // the waiting alone. The totals are divided by the number of reads below: 2050 ms over ten
    // reads is 205 ms each.
    for (int i = 0; i < silentReads; ++i)
        port.ReadByte(b);
    double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    double cpu = cpuSeconds() - cpuBefore;

    std::printf("serial layer on a pseudo-terminal\n");
    std::printf("  byte arrival -> ReadByte returns: median %.1f us, p99 %.1f us (%d rounds)\n",
                percentile(latencyUs, 0.5), percentile(latencyUs, 0.99), rounds);
    std::printf("  unanswered read: %.1f ms wall, %.3f ms CPU each (%d reads)\n",
                wall * 1000 / silentReads, cpu * 1000 / silentReads, silentReads);

    using tarvel::bench::format;
    tarvel::bench::FigureTable table;
    table.row("Serial layer: byte arrival -> ReadByte returns (pseudo-terminal)",
              format("median %.1f us, p99 %.1f us", percentile(latencyUs, 0.5),
                     percentile(latencyUs, 0.99)),
              "");
    // The last text is an expectation to compare by eye; no verdict is passed with it.
    table.row(
        "Serial layer: unanswered ReadByte",
        format("%.1f ms wall, %.3f ms CPU", wall * 1000 / silentReads, cpu * 1000 / silentReads),
        "a little over 200 ms, no spin");
    return 0;
}
