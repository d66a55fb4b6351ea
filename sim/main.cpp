// tarvel-sim: a fiscal register on a pseudo-terminal, for the demo and the end-to-end tests.
#include "line_settings.h"
#include "options.h"
#include "published_pty.h"
#include "receipt_tape.h"
#include "register_line.h"
#include "register_session.h"
#include "signal_events.h"
#include "trace_log.h"
#include "version.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Tells the starter (a test waiting on a pipe) that the port can be opened now.
void announceReady(int fd) {
    // The default descriptor is -1, so without --ready-fd nothing is written or closed.
    if (fd < 0) return;
    const char ready[] = "ready\n";
    // The size less one leaves out the closing zero byte, so exactly six bytes go out. A short
    // write counts as a failure too, since the starter would wait for the rest of the line.
    if (write(fd, ready, sizeof ready - 1) != static_cast<ssize_t>(sizeof ready - 1))
        throw std::runtime_error("cannot write to --ready-fd " + std::to_string(fd));
    close(fd);
}

// Exceptions pass through to main, which catches them, so the locals are unwound and the
// destructor of PublishedPty can take its link away.
int serve(const sim::SimOptions &options) {
    // Looked up before anything is opened, so a speed missing from the table, such as 12345,
    // leaves no tape, trace or link behind.
    auto speed = sim::speedConstant(options.speed);
    if (!speed) throw std::invalid_argument("--speed: no such line speed");

    sim::installSignalEvents();
    sim::TraceLog trace;
    trace.open(options.tracePath, options.traceAppend);
    sim::ReceiptTape tape;
    tape.open(options.tapePath);

    // The constructor returns with the link in place, which is why readiness is announced only
    // below. RegisterLine works on this pty and on the trace, so both are declared before it and
    // outlive it.
    sim::PublishedPty pty(options.portDir, options.name);
    sim::RegisterLine line(pty, trace, {*speed, options.speed, options.pace});
    announceReady(options.readyFd);
    std::fprintf(stderr, "tarvel-sim: %s -> %s\n", options.name.c_str(), pty.slavePath().c_str());

    sim::RegisterSession(options, line, tape).run();
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::fputs("tarvel-sim " TARVEL_VERSION "\n", stdout);
        return 0;
    }
    // The count is tested first, so argv[1] is not read when there is no argument. A bare call
    // prints the usage but exits with 2, as a usage error does.
    if (argc == 1 || std::string(argv[1]) == "--help") {
        std::fputs(sim::usageText, stdout);
        return argc == 1 ? 2 : 0;
    }
    sim::SimOptions options;
    try {
        options = sim::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument &error) {
        std::fprintf(stderr, "tarvel-sim: %s\n%s", error.what(), sim::usageText);
        return 2;
    }
    try {
        return serve(options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarvel-sim: %s\n", error.what());
        return 1;
    }
}
