// The port a front end keeps for the whole run (the window's CommPortDriver1, tarvel-cli's
// port): it holds the name and speed the next connect opens, and from Connect to Disconnect the
// port that makePort made for that name. Everything between goes to that port; the exchange log
// records in front of the holder, so it sees every port the run opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "link/port_names.h"
#include "link/serial_port.h"

namespace tarvel {

class PortHolder : public SerialPort {
public:
    // The port names of this process (TARVEL_PORT_DIR), or those given.
    PortHolder();
    explicit PortHolder(PortNameContext names);
    PortHolder(const PortHolder &) = delete;
    PortHolder &operator=(const PortHolder &) = delete;

    void setPortNameContext(PortNameContext names) { names_ = std::move(names); }
    // Used at the next Connect; ignored while a port is open.
    void setPortName(const std::string &name) override;
    const std::string &portName() const { return portName_; }
    // Applied at once to an open port.
    void setBaudRateValue(std::uint32_t speed) override;
    std::uint32_t baudRateValue() const { return speed_; }
    void setTimings(const LineTimings &timings) override;
    const LineTimings &timings() const { return timings_; }
    void setStopSignal(const StopSignal *stop) override;

    // Makes the port for the name (closing any open one first) and opens it.
    bool Connect() override;
    void Disconnect() override;
    bool Connected() const override;
    const PortOpenFailure &lastOpenFailure() const override { return failure_; }
    std::vector<PortNote> openNotes() const override { return notes_; }

    bool SendByte(std::uint8_t byte) override;
    std::size_t SendBytes(std::span<const std::uint8_t> bytes) override;
    bool ReadByte(std::uint8_t &byte) override;
    void announceFrame(std::size_t length) override;
    std::size_t drainIdle() override;
    bool readingMarkRaised() const override;
    LinkLoss linkLoss() const override;
    std::string devicePath() const override;

    // The open port; nullptr when none is.
    SerialPort *port() { return Connected() ? port_.get() : nullptr; }

private:
    PortNameContext names_;
    std::string portName_;
    std::uint32_t speed_ = 115200;
    LineTimings timings_;
    const StopSignal *stop_ = nullptr;
    PortOpenFailure failure_;
    std::vector<PortNote> notes_;
    std::unique_ptr<SerialPort> port_;
};

} // namespace tarvel
