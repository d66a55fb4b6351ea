// The serial line as the register sees it: bytes from the tool, heard only while the line is set
// as the register needs, and bytes to the tool, optionally paced at the line speed. Every byte
// is written to the trace. Every wait has a deadline: poll() for the line, an absolute sleep
// for pacing.
#pragma once

#include "published_pty.h"
#include "trace_log.h"

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace sim {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

class RegisterLine {
public:
    struct Settings {
        speed_t speed;
        unsigned long bitsPerSecond;
        bool pace;
    };

    RegisterLine(PublishedPty &pty, TraceLog &trace, Settings settings);

    // The next byte heard from the tool before the deadline. Nothing on time-out, when a stop
    // is requested, or, with `wakeForNoise`, when a noise burst was asked for.
    std::optional<std::uint8_t> receive(Deadline deadline, bool wakeForNoise = false);

    // Takes in (and traces) whatever the tool sends until the deadline, without acting on it.
    void listenUntil(Deadline deadline);

    // False when the tool's side took nothing for a while or a stop is requested.
    bool send(std::span<const std::uint8_t> bytes);
    bool send(std::uint8_t byte) { return send(std::span<const std::uint8_t>(&byte, 1)); }

    // The register goes away and comes back on a new pseudo-terminal; what was heard is lost.
    void hangUp();

private:
    bool fillFromTool(Deadline deadline, bool wakeForNoise);
    bool waitUntil(Deadline when);
    bool writeOne(std::uint8_t byte);

    PublishedPty &pty_;
    TraceLog &trace_;
    Settings settings_;
    std::deque<std::uint8_t> heard_;
    Clock::duration byteTime_;
    Deadline lineFreeAt_{};
};

} // namespace sim
