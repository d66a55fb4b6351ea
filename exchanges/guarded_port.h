// The port as an exchange uses it: once a stop is requested, nothing more is read or sent, so
// no handshake byte follows a stop; a frame already begun is sent to its end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "exchanges/exchange_context.h"
#include "link/serial_port.h"

namespace tarvel {

class GuardedPort : public BytePort {
public:
    GuardedPort(SerialPort &port, const ExchangeContext &context);
    ~GuardedPort() override;
    GuardedPort(const GuardedPort &) = delete;
    GuardedPort &operator=(const GuardedPort &) = delete;

    bool SendByte(std::uint8_t byte) override;
    bool ReadByte(std::uint8_t &byte) override;
    std::size_t SendBytes(std::span<const std::uint8_t> bytes) override;
    // The whole frame or, when a stop came first, none of it.
    bool sendFrame(std::span<const std::uint8_t> frame);
    bool stopped() const { return context_.stopRequested(); }
    SerialPort &port() { return port_; }

private:
    using Clock = std::chrono::steady_clock;
    // A new wait for the register begins: after a frame, or a byte other than the reader's EOT
    // (which it sends while it still waits for the same answer).
    void waitAnew();

    SerialPort &port_;
    const ExchangeContext &context_;
    // Since when the register has said nothing (unset: it just did), and the whole seconds of
    // that silence already reported.
    std::optional<Clock::time_point> silentSince_;
    long long reportedSeconds_ = 0;
};

} // namespace tarvel
