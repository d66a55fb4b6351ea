// The exchange's view of the port, and the stop requests of an exchange.
#include "exchanges/guarded_port.h"

#include "link/control_bytes.h"
#include "link/stop_signal.h"

namespace tarvel {

bool ExchangeContext::stopRequested() const {
    return stop && stop->requested();
}

GuardedPort::GuardedPort(SerialPort &port, const ExchangeContext &context)
    : port_(port), context_(context) {
    port_.setStopSignal(context_.stop);
}

GuardedPort::~GuardedPort() {
    port_.setStopSignal(nullptr);
}

void GuardedPort::waitAnew() {
    silentSince_.reset();
    reportedSeconds_ = 0;
}

bool GuardedPort::SendByte(std::uint8_t byte) {
    if (stopped()) return false;
    if (byte != ctl::EOT) waitAnew();
    return port_.SendByte(byte);
}

// A silence of a second or more is reported once a second, so the window can say that it waits
// for the register instead of showing the last answer as if all were well.
bool GuardedPort::ReadByte(std::uint8_t &byte) {
    if (stopped()) return false;
    if (!silentSince_) silentSince_ = Clock::now();
    if (port_.ReadByte(byte)) {
        waitAnew();
        return true;
    }
    const long long seconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - *silentSince_).count();
    if (seconds >= 1 && seconds > reportedSeconds_ && !stopped()) {
        reportedSeconds_ = seconds;
        context_.report(
            {.kind = ExchangeProgress::Kind::Waiting, .step = static_cast<int>(seconds)});
    }
    return false;
}

std::size_t GuardedPort::SendBytes(std::span<const std::uint8_t> bytes) {
    if (stopped()) return 0;
    waitAnew();
    return port_.SendBytes(bytes);
}

bool GuardedPort::sendFrame(std::span<const std::uint8_t> frame) {
    if (stopped()) return false;
    waitAnew();
    port_.announceFrame(frame.size());
    // A send that fails is not noticed: the exchange is judged by the register's answer alone.
    port_.SendBytes(frame);
    return true;
}

} // namespace tarvel
