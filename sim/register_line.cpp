// Reading and writing the pseudo-terminal's master end.
#include "register_line.h"

#include "line_settings.h"
#include "signal_events.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace sim {

namespace {

// How long the tool's side may take no byte at all before a send is abandoned.
constexpr auto sendStallLimit = std::chrono::seconds(2);
// A hung-up master reads as ready at once; this keeps such a wait from spinning.
constexpr int hangupBackoffMs = 50;

int msUntil(Deadline deadline) {
    if (deadline == Deadline::max()) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

} // namespace

RegisterLine::RegisterLine(PublishedPty &pty, TraceLog &trace, Settings settings)
    : pty_(pty), trace_(trace), settings_(settings),
      byteTime_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(10.0 / static_cast<double>(settings.bitsPerSecond)))) {}

std::optional<std::uint8_t> RegisterLine::receive(Deadline deadline, bool wakeForNoise) {
    while (heard_.empty())
        if (!fillFromTool(deadline, wakeForNoise)) return std::nullopt;
    std::uint8_t byte = heard_.front();
    heard_.pop_front();
    return byte;
}

void RegisterLine::listenUntil(Deadline deadline) {
    while (fillFromTool(deadline, false))
        heard_.clear();
    heard_.clear();
}

// Waits for bytes from the tool and keeps those the register can hear. False on time-out, on a
// stop request, or on a noise request when asked to wake for one.
bool RegisterLine::fillFromTool(Deadline deadline, bool wakeForNoise) {
    for (;;) {
        if (stopRequested()) return false;
        pollfd fds[3] = {{pty_.master(), POLLIN, 0},
                         {signalEventFd(), POLLIN, 0},
                         {pty_.openerEvents(), POLLIN, 0}};
        int ready = poll(fds, 3, msUntil(deadline));
        if (ready < 0 && errno != EINTR) return false;
        if (fds[2].revents & POLLIN) pty_.noticeOpeners();
        if (fds[1].revents & POLLIN) {
            drainSignalEvents();
            if (stopRequested()) return false;
            // The request stays pending for the idle loop when this wait is not idle.
        }
        if (wakeForNoise && noiseRequested()) return false;
        if (fds[0].revents & POLLIN) {
            std::uint8_t buffer[256];
            ssize_t n = read(pty_.master(), buffer, sizeof buffer);
            if (n > 0) {
                termios line{};
                bool hearing = tcgetattr(pty_.master(), &line) == 0 &&
                               lineSetForRegister(line, settings_.speed);
                for (ssize_t i = 0; i < n; ++i) {
                    trace_.received(buffer[i]);
                    if (hearing) heard_.push_back(buffer[i]);
                }
                if (!heard_.empty()) return true;
                continue;
            }
        }
        if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Nobody holds the slave: nothing can arrive, so wait without spinning.
            pollfd signal{signalEventFd(), POLLIN, 0};
            int wait = deadline == Deadline::max() ? hangupBackoffMs
                                                   : std::min(hangupBackoffMs, msUntil(deadline));
            poll(&signal, 1, wait);
        }
        if (deadline != Deadline::max() && Clock::now() >= deadline) return false;
    }
}

bool RegisterLine::send(std::span<const std::uint8_t> bytes) {
    // A burst starts when it is handed over, or when the line is free if it is still busy;
    // within it each byte is due one character time after the one before, on a running
    // schedule, so a late wake-up does not slow down the rest of the burst.
    if (settings_.pace) lineFreeAt_ = std::max(lineFreeAt_, Clock::now());
    for (std::uint8_t byte : bytes) {
        if (settings_.pace) {
            lineFreeAt_ += byteTime_;
            if (!waitUntil(lineFreeAt_)) return false;
        }
        if (!writeOne(byte)) return false;
    }
    return true;
}

bool RegisterLine::waitUntil(Deadline when) {
    auto since = when.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec at{static_cast<time_t>(seconds.count()),
                static_cast<long>(std::chrono::nanoseconds(since - seconds).count())};
    // steady_clock is CLOCK_MONOTONIC with libstdc++.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR)
        if (stopRequested()) return false;
    return !stopRequested();
}

bool RegisterLine::writeOne(std::uint8_t byte) {
    Deadline giveUp = Clock::now() + sendStallLimit;
    bool traced = false;
    for (;;) {
        if (stopRequested()) return false;
        pollfd fds[2] = {{pty_.master(), POLLOUT, 0}, {signalEventFd(), POLLIN, 0}};
        poll(fds, 2, msUntil(giveUp));
        if (fds[1].revents & POLLIN) drainSignalEvents();
        if (fds[0].revents & POLLOUT) {
            // Traced before the write, so the trace holds the byte by the time the tool has it.
            if (!traced) trace_.sent(byte);
            traced = true;
            ssize_t n = write(pty_.master(), &byte, 1);
            if (n == 1) return true;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            return false;
        }
        // No room on the tool's side: wait for it, but not for ever.
        if (Clock::now() >= giveUp) return false;
    }
}

void RegisterLine::hangUp() {
    heard_.clear();
    pty_.replace();
}

} // namespace sim
