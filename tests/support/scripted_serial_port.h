// A serial port for unit tests of whole exchanges: which names open, what each (name, speed)
// answers, and a record of every call made to it. Reads past a script's end time out at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/serial_port.h"
#include "support/scripted_port.h"

namespace tarvel::test {

class ScriptedSerialPort : public SerialPort {
public:
    // Names that open; empty: every name opens.
    std::set<std::string> existing;
    // What a port answers after it opened at a speed; a missing entry is a silent line.
    std::map<std::pair<std::string, std::uint32_t>, std::vector<ReadEvent>> scripts;
    // Everything done to the port, in order: "open COM3 9600", "refused COM4", "close",
    // "send 05", "read 06", "read -" (a time-out).
    std::vector<std::string> calls;
    std::vector<std::uint8_t> sent;
    // Called before each read, e.g. to request a stop at a chosen moment.
    std::function<void()> beforeRead;

    void setPortName(const std::string &name) override { name_ = name; }
    void setBaudRateValue(std::uint32_t speed) override { speed_ = speed; }
    bool Connect() override {
        if (!existing.empty() && !existing.count(name_)) {
            calls.push_back("refused " + name_);
            failure_ = PortOpenFailure{};
            failure_.kind = PortOpenFailure::Kind::NoSuchPort;
            failure_.device = name_;
            return false;
        }
        open_ = true;
        auto found = scripts.find({name_, speed_});
        script_ = found == scripts.end() ? std::vector<ReadEvent>{} : found->second;
        next_ = 0;
        calls.push_back("open " + name_ + " " + std::to_string(speed_));
        return true;
    }
    void Disconnect() override {
        if (open_) calls.push_back("close");
        open_ = false;
    }
    bool Connected() const override { return open_; }
    const PortOpenFailure &lastOpenFailure() const override { return failure_; }
    void setTimings(const LineTimings &) override {}
    void setStopSignal(const StopSignal *stop) override { stop_ = stop; }
    bool stopSignalAttached() const { return stop_ != nullptr; }

    bool SendByte(std::uint8_t byte) override {
        if (!open_) return false;
        sent.push_back(byte);
        calls.push_back("send " + hex(byte));
        return true;
    }
    bool ReadByte(std::uint8_t &byte) override {
        if (beforeRead) beforeRead();
        if (!open_) return false;
        if (next_ >= script_.size() || !script_[next_]) {
            ++next_;
            calls.push_back("read -");
            return false;
        }
        byte = *script_[next_++];
        calls.push_back("read " + hex(byte));
        return true;
    }

    static std::string hex(std::uint8_t byte) {
        const char *digits = "0123456789ABCDEF";
        return {digits[byte >> 4], digits[byte & 0x0F]};
    }

private:
    std::string name_;
    std::uint32_t speed_ = 0;
    bool open_ = false;
    std::vector<ReadEvent> script_;
    std::size_t next_ = 0;
    PortOpenFailure failure_;
    const StopSignal *stop_ = nullptr;
};

} // namespace tarvel::test
