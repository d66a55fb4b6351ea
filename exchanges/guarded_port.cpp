// The exchange's view of the port, and the stop requests of an exchange.
#include "exchanges/guarded_port.h"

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

bool GuardedPort::SendByte(std::uint8_t byte) {
    return !stopped() && port_.SendByte(byte);
}

bool GuardedPort::ReadByte(std::uint8_t &byte) {
    return !stopped() && port_.ReadByte(byte);
}

std::size_t GuardedPort::SendBytes(std::span<const std::uint8_t> bytes) {
    return stopped() ? 0 : port_.SendBytes(bytes);
}

bool GuardedPort::sendFrame(std::span<const std::uint8_t> frame) {
    if (stopped()) return false;
    port_.announceFrame(frame.size());
    // A send that fails is not noticed: the exchange is judged by the register's answer alone.
    port_.SendBytes(frame);
    return true;
}

} // namespace tarvel
