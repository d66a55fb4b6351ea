// The front ends' port holder.
#include "link/port_holder.h"

#include "link/port_factory.h"

namespace tarvel {

// Keeps the connection settings apart from the port object, which is made anew for each connect.
// Setters store a value and, except for the name, also pass it to a port that exists. Connect
// replays the stored values onto the new port before opening it, and the I/O calls forward to it
// or return an empty result when there is none.
PortHolder::PortHolder() : names_(portNameContextFromEnvironment()) {}

PortHolder::PortHolder(PortNameContext names) : names_(std::move(names)) {}

void PortHolder::setPortName(const std::string &name) {
    // A port that hung up no longer counts as connected, so a new name is accepted then even
    // though its object still exists.
    if (!Connected()) portName_ = name;
}

void PortHolder::setBaudRateValue(std::uint32_t speed) {
    speed_ = speed;
    if (port_) port_->setBaudRateValue(speed);
}

void PortHolder::setTimings(const LineTimings &timings) {
    timings_ = timings;
    if (port_) port_->setTimings(timings);
}

void PortHolder::setStopSignal(const StopSignal *stop) {
    // Only the pointer is kept, and it is handed to later ports too, so the signal must outlive
    // its use here.
    stop_ = stop;
    if (port_) port_->setStopSignal(stop);
}

bool PortHolder::Connect() {
    if (Connected()) return true;
    // Destroys a port that hung up before its successor is made; assignment alone would do so only
    // after makePort returned.
    port_.reset();
    port_ = makePort(portName_, names_);
    port_->setPortName(portName_);
    port_->setBaudRateValue(speed_);
    port_->setTimings(timings_);
    port_->setStopSignal(stop_);
    const bool opened = port_->Connect();
    // Copied out before the reset below, which destroys a port that failed to open along with its
    // own record.
    failure_ = port_->lastOpenFailure();
    notes_ = port_->openNotes();
    if (!opened) port_.reset();
    return opened;
}

void PortHolder::Disconnect() {
    // The settings, the last failure and the notes survive; the link loss goes with the port.
    port_.reset();
}

bool PortHolder::Connected() const {
    return port_ && port_->Connected();
}

bool PortHolder::SendByte(std::uint8_t byte) {
    return port_ && port_->SendByte(byte);
}

std::size_t PortHolder::SendBytes(std::span<const std::uint8_t> bytes) {
    return port_ ? port_->SendBytes(bytes) : 0;
}

bool PortHolder::ReadByte(std::uint8_t &byte) {
    return port_ && port_->ReadByte(byte);
}

void PortHolder::announceFrame(std::size_t length) {
    if (port_) port_->announceFrame(length);
}

std::size_t PortHolder::drainIdle() {
    return port_ ? port_->drainIdle() : 0;
}

// The port that hung up stays made until the next Connect or Disconnect, so its loss is known.
LinkLoss PortHolder::linkLoss() const {
    return port_ ? port_->linkLoss() : LinkLoss{};
}

bool PortHolder::readingMarkRaised() const {
    return port_ && port_->readingMarkRaised();
}

std::string PortHolder::devicePath() const {
    return port_ ? port_->devicePath() : std::string();
}

} // namespace tarvel
