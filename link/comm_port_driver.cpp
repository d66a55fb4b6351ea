// TCommPortDriver's members that every platform shares: the name and the speed, the timings and
// the stop signal, what Connect decides before a device is opened, and the routing of every call
// to the network port or to the device. The device itself is the platform's part
// (comm_port_driver_posix.cpp, comm_port_driver_win32.cpp).
#include "link/comm_port_driver.h"

#include "link/network_port.h"
#include "link/network_port_name.h"
#include "link/stop_signal.h"

namespace tarvel {

TCommPortDriver::TCommPortDriver() : names_(portNameContextFromEnvironment()) {}

TCommPortDriver::~TCommPortDriver() {
    closePort();
}

void TCommPortDriver::setPortName(const std::string &name) {
    if (!Connected()) portName_ = name;
}

void TCommPortDriver::setBaudRateValue(std::uint32_t speed) {
    speed_ = speed;
    if (network_)
        network_->setBaudRateValue(speed);
    else if (Connected())
        applyLineSettings();
}

void TCommPortDriver::setTimings(const LineTimings &timings) {
    timings_ = timings;
    if (network_) network_->setTimings(timings);
}

void TCommPortDriver::setStopSignal(const StopSignal *stop) {
    stop_ = stop;
    if (network_) network_->setStopSignal(stop);
}

bool TCommPortDriver::Connected() const {
    return deviceOpen() || (network_ && network_->Connected());
}

bool TCommPortDriver::readingMarkRaised() const {
    return reading_ ||
           (network_ && static_cast<const NetworkPort &>(*network_).readingMarkRaised());
}

bool TCommPortDriver::Connect() {
    if (Connected()) return true;
    closePort();
    failure_ = {};
    notes_.clear();
    if (isNetworkPortName(portName_)) return connectNetwork();
    const ResolvedPort resolved = resolvePortName(portName_, names_);
    if (!resolved.found) {
        failure_.kind = PortOpenFailure::Kind::NoSuchPort;
        failure_.device = portName_;
        return false;
    }
    return openDevice(resolved.path);
}

void TCommPortDriver::Disconnect() {
    closePort();
}

void TCommPortDriver::closePort() {
    if (network_) {
        network_.reset();
        devicePath_.clear();
    }
    closeDevice();
}

void TCommPortDriver::hangUp() {
    closePort();
}

bool TCommPortDriver::stopRequested() const {
    return stop_ && stop_->requested();
}

bool TCommPortDriver::SendByte(std::uint8_t byte) {
    if (network_) return network_->SendByte(byte);
    if (!Connected()) return false;
    return writeDeviceByte(byte);
}

bool TCommPortDriver::ReadByte(std::uint8_t &byte) {
    if (network_) return network_->ReadByte(byte);
    if (!Connected() || stopRequested()) return false;
    reading_ = true;
    const bool got = readDeviceByte(byte);
    reading_ = false;
    return got;
}

std::size_t TCommPortDriver::drainIdle() {
    if (network_) return drainNetwork();
    if (!Connected() || reading_) return 0;
    return drainDevice();
}

} // namespace tarvel
