// Turns the port's events into the exchange log's lines, one per protocol step rather than one
// per byte: a probe, a command frame, a handshake byte, a reply frame, a run of time-outs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchanges/log/log_line.h"
#include "exchanges/log/port_event.h"
#include "link/frame_parser.h"

namespace tarvel {

class ExchangeFormatter {
public:
    explicit ExchangeFormatter(std::function<void(LogLine)> emit);

    // A step is written once the next event shows it is complete; an announced frame as soon
    // as its last byte is sent.
    void add(const PortEvent &event);
    // Writes the step still pending, if any, except a frame still being sent: a frame is
    // written whole, never split in two lines.
    void flush();
    // Drops the part of a frame held back by flush(): nobody listens for its end.
    void forgetFrameInProgress();

private:
    enum class LastSent { Nothing, Probe, Frame, Other };

    void addSent(const PortEvent &event);
    void flushSent();
    bool frameInProgress() const;
    void flushReadFailures();
    void flushReply(const std::string &note = {});
    void flushStray();
    void receive(const PortEvent &event);
    void readFailed(const PortEvent &event);
    void emitLine(LogClock::time_point at, const char *direction, const std::string &hex,
                  const std::string &meaning, const std::string &revealedHex = {},
                  const std::string &revealedMeaning = {});
    bool echoesSecret(std::uint8_t byte);
    std::string timeText(LogClock::time_point at) const;

    std::function<void(LogLine)> emit_;
    LogClock::time_point origin_{};
    mutable long long lastShownMs_ = 0; // the time column's last figure since origin_
    bool originSet_ = false;

    std::vector<std::uint8_t> sent_;
    LogClock::time_point sentAt_{};
    std::size_t sendFailures_ = 0;
    std::size_t sentNext_ = 0;        // the place in the exchange the next sent byte takes
    std::size_t sentFrameLength_ = 0; // the announced frame's length, 0 when none was
    bool sentFromStart_ = true;       // false: the bytes before these were not seen
    bool stepBegun_ = false;          // a heading came, and no byte was sent since
    LastSent lastSent_ = LastSent::Nothing;
    std::uint8_t lastCommand_ = 0; // of the last frame sent: a reply is read by what it answers

    PortEvent::Kind failureKind_ = PortEvent::Kind::ReadTimeout;
    std::size_t failures_ = 0;
    int failureInputMs_ = 0;
    LogClock::time_point failuresAt_{};

    FrameParser reply_; // the reply frame being received, read as the reply reader reads it
    LogClock::time_point replyAt_{};
    // A line that echoes the frames it is sent (a loop-back plug, a server that echoes) hands
    // the password and the checksum back: the received bytes that repeat the last frame sent,
    // from its STX on, are followed, and where they repeat a hidden byte they are hidden too.
    std::vector<std::uint8_t> lastFrame_; // the last frame sent whole, its hidden places below
    std::size_t lastChecksumAt_ = 0;
    std::size_t echoed_ = 0;                // how many of its bytes the line has repeated so far
    std::vector<std::size_t> replySecrets_; // places in reply_.frame() that repeat hidden bytes
    bool replyChecksumSecret_ = false;

    std::vector<std::uint8_t> stray_;
    std::vector<std::size_t> straySecrets_;
    LogClock::time_point strayAt_{};
};

} // namespace tarvel
