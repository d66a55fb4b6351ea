// A serial port that remembers, per port name, why it would not open: the search tries each
// port at seven speeds and keeps only its last failure, while a script wants to know why COM2
// was passed over (busy, no permission) as well as where the register was found.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "link/serial_port.h"

namespace tarvel::cli {

class OpenWatchingPort : public SerialPort {
public:
    explicit OpenWatchingPort(SerialPort &inner) : inner_(inner) {}

    // Each name that failed to open, with its first failure, in the order tried.
    const std::vector<std::pair<std::string, PortOpenFailure>> &failures() const {
        return failures_;
    }

    void setPortName(const std::string &name) override {
        name_ = name;
        inner_.setPortName(name);
    }
    void setBaudRateValue(std::uint32_t speed) override { inner_.setBaudRateValue(speed); }
    bool Connect() override {
        if (inner_.Connect()) return true;
        bool known = false;
        for (const auto &failure : failures_)
            known = known || failure.first == name_;
        if (!known) failures_.emplace_back(name_, inner_.lastOpenFailure());
        return false;
    }
    void Disconnect() override { inner_.Disconnect(); }
    bool Connected() const override { return inner_.Connected(); }
    const PortOpenFailure &lastOpenFailure() const override { return inner_.lastOpenFailure(); }
    std::vector<PortNote> openNotes() const override { return inner_.openNotes(); }
    void announceFrame(std::size_t length) override { inner_.announceFrame(length); }
    void setTimings(const LineTimings &timings) override { inner_.setTimings(timings); }
    void setStopSignal(const StopSignal *stop) override { inner_.setStopSignal(stop); }
    bool SendByte(std::uint8_t byte) override { return inner_.SendByte(byte); }
    std::size_t SendBytes(std::span<const std::uint8_t> bytes) override {
        return inner_.SendBytes(bytes);
    }
    bool ReadByte(std::uint8_t &byte) override { return inner_.ReadByte(byte); }
    std::size_t drainIdle() override { return inner_.drainIdle(); }
    bool readingMarkRaised() const override { return inner_.readingMarkRaised(); }
    LinkLoss linkLoss() const override { return inner_.linkLoss(); }
    std::string devicePath() const override { return inner_.devicePath(); }

private:
    SerialPort &inner_;
    std::string name_;
    std::vector<std::pair<std::string, PortOpenFailure>> failures_;
};

} // namespace tarvel::cli
