// TCommPortDriver's members that every platform shares: the name and the speed, the timings and
// the stop signal, and what Connect decides before a device is opened. The device itself is the
// platform's part (comm_port_driver_posix.cpp, comm_port_driver_win32.cpp).
#include "link/comm_port_driver.h"

#include "link/stop_signal.h"
#include "platform/error_number_text.h"

namespace tarvel {

TCommPortDriver::TCommPortDriver() : names_(portNameContextFromEnvironment()) {}

TCommPortDriver::TCommPortDriver(PortNameContext names) : names_(std::move(names)) {}

// Needs no Disconnect first: closeDevice returns at once when no device is open.
TCommPortDriver::~TCommPortDriver() {
    closeDevice();
}

void TCommPortDriver::setPortName(const std::string &name) {
    if (!Connected()) portName_ = name;
}

// A speed given while closed is only stored; openDevice applies it through applyLineSettings.
void TCommPortDriver::setBaudRateValue(std::uint32_t speed) {
    speed_ = speed;
    if (Connected()) applyLineSettings();
}

void TCommPortDriver::setTimings(const LineTimings &timings) {
    timings_ = timings;
}

// The signal is not owned: it must outlive its use here, or be replaced with nullptr, which means
// no stop is ever requested.
void TCommPortDriver::setStopSignal(const StopSignal *stop) {
    stop_ = stop;
}

bool TCommPortDriver::Connected() const {
    return deviceOpen();
}

bool TCommPortDriver::Connect() {
    if (Connected()) return true;
    closeDevice();
    failure_ = {};
    loss_ = {};
    const ResolvedPort resolved = resolvePortName(portName_, names_);
    if (!resolved.found) {
        failure_.kind = PortOpenFailure::Kind::NoSuchPort;
        failure_.device = portName_;
        return false;
    }
    // Set before openDevice, which on POSIX reads it to decide whether to refuse a session's
    // terminal.
    typedPath_ = resolved.typed;
    return openDevice(resolved.path);
}

// Clearing loss_ sets a deliberate close apart from hangUp, whose loss stays readable until the
// next Disconnect or a Connect that finds the port closed.
void TCommPortDriver::Disconnect() {
    closeDevice();
    loss_ = {};
}

void TCommPortDriver::hangUp(int error) {
    closeDevice();
    loss_ = {LinkLoss::Kind::DeviceGone,
             {},
             error ? platform::systemErrorNumberText(error) : std::string()};
}

bool TCommPortDriver::stopRequested() const {
    return stop_ && stop_->requested();
}

bool TCommPortDriver::SendByte(std::uint8_t byte) {
    if (!Connected()) return false;
    return writeDeviceByte(byte);
}

// Unlike SendByte, refuses once a stop is requested, even if a byte is already queued.
bool TCommPortDriver::ReadByte(std::uint8_t &byte) {
    if (!Connected() || stopRequested()) return false;
    // While this is raised, drainIdle returns 0 and leaves the queue alone, so it cannot discard
    // the byte awaited here.
    reading_ = true;
    const bool got = readDeviceByte(byte);
    reading_ = false;
    return got;
}

std::size_t TCommPortDriver::drainIdle() {
    if (!Connected() || reading_) return 0;
    return drainDevice();
}

} // namespace tarvel
