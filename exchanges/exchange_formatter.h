// Turns the port's events into the exchange log's lines, one per protocol step rather than one
// per byte: a probe, a command frame, a handshake byte, a reply frame, a run of time-outs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchanges/log_line.h"
#include "exchanges/port_event.h"

namespace tarvel {

class ExchangeFormatter {
public:
    explicit ExchangeFormatter(std::function<void(LogLine)> emit);

    // A step is written once the next event shows it is complete.
    void add(const PortEvent &event);
    // Writes the step still pending, if any.
    void flush();

private:
    enum class LastSent { Nothing, Probe, Frame, Other };
    enum class Reply { Idle, InFrame, AwaitChecksum };

    void flushSent();
    void flushReadFailures();
    void flushReply(const std::string &note = {});
    void flushStray();
    void receive(const PortEvent &event);
    void readFailed(const PortEvent &event);
    void emitLine(LogClock::time_point at, const char *direction, const std::string &hex,
                  const std::string &meaning, const std::string &revealedHex = {});
    std::string timeText(LogClock::time_point at) const;

    std::function<void(LogLine)> emit_;
    LogClock::time_point origin_{};
    bool originSet_ = false;

    std::vector<std::uint8_t> sent_;
    LogClock::time_point sentAt_{};
    std::size_t sendFailures_ = 0;
    LastSent lastSent_ = LastSent::Nothing;
    std::uint8_t lastCommand_ = 0; // of the last frame sent: a reply is read by what it answers

    PortEvent::Kind failureKind_ = PortEvent::Kind::ReadTimeout;
    std::size_t failures_ = 0;
    int failureInputMs_ = 0;
    LogClock::time_point failuresAt_{};

    Reply reply_ = Reply::Idle;
    std::vector<std::uint8_t> wire_;      // the reply as it came over the line
    std::vector<std::uint8_t> unescaped_; // the reply with its escapes undone
    bool escapePending_ = false;
    std::size_t escapes_ = 0;
    std::uint8_t checksum_ = 0;
    bool hasChecksum_ = false;
    LogClock::time_point replyAt_{};

    std::vector<std::uint8_t> stray_;
    LogClock::time_point strayAt_{};
};

} // namespace tarvel
