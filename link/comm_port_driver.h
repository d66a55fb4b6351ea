// The serial port as the tool uses it: one object, opened by connect or the port search, with
// blocking reads and writes bounded by the line's time-outs and an idle drain between exchanges.
#pragma once

#include "link/byte_port.h"
#include "link/port_names.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarvel {

// Why the last Connect left the port closed: the kind, the device and the system's words.
struct PortOpenFailure {
    enum class Kind { None, NoSuchPort, NotATerminal, Busy, PermissionDenied, BadSpeed, System };
    Kind kind = Kind::None;
    std::string device;      // the path tried, or the name when it resolved to nothing
    std::string systemText;  // strerror of the failing call; empty when the system said nothing
    std::string ownerGroup;  // for PermissionDenied: the group that owns the device
};

class TCommPortDriver : public BytePort {
public:
    static constexpr int kInputTimeoutMs = 200;
    static constexpr int kOutputTimeoutMs = 500;
    static constexpr int kPollingDelayMs = 50;
    static constexpr int kOutBufSize = 2048;

    TCommPortDriver();
    ~TCommPortDriver() override;
    TCommPortDriver(const TCommPortDriver &) = delete;
    TCommPortDriver &operator=(const TCommPortDriver &) = delete;

    // Used at the next Connect; ignored while the port is open.
    void setPortName(const std::string &name);
    const std::string &portName() const { return portName_; }
    // Applied at once to an open port (which also empties both queues).
    void setBaudRateValue(std::uint32_t speed);
    std::uint32_t baudRateValue() const { return speed_; }
    void setPortNameContext(PortNameContext context) { names_ = std::move(context); }

    bool Connect();
    void Disconnect();
    bool Connected() const { return fd_ >= 0; }
    bool SendByte(std::uint8_t byte) override;
    bool ReadByte(std::uint8_t &byte) override;

    // The idle drain's tick: throws away whatever arrived while no exchange was reading.
    void drainIdle();
    // The window's timer follows this switch: on while the port is open, off when closed.
    void setIdleDrainSwitch(std::function<void(bool running)> onChange);
    bool readingMarkRaised() const { return reading_; }

    const PortOpenFailure &lastOpenFailure() const { return failure_; }
    // The device path of the open port; empty when closed.
    const std::string &devicePath() const { return devicePath_; }

private:
    bool applyLineSettings();
    void closeDevice();
    void hangUp();

    std::string portName_;
    std::uint32_t speed_ = 115200;
    PortNameContext names_;
    int fd_ = -1;
    std::string devicePath_;
    bool reading_ = false;
    std::function<void(bool)> drainSwitch_;
    PortOpenFailure failure_;
};

} // namespace tarvel
