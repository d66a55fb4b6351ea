// The serial port with a recorder in front: every call goes on to the port inside, and every
// byte each way, every read that brought nothing, every open and close goes into the exchange
// log as well. The exchanges cannot tell it from the port itself. While the log has nobody
// listening, each call costs one extra load and branch.
#pragma once

#include "exchanges/log/exchange_log.h"
#include "link/serial_port.h"

namespace tarvel {

class RecordingPort : public SerialPort {
public:
    // `timings` are those the port inside waits by, for the log's "нет ответа за 200 мс";
    // setTimings through the recorder keeps both in step.
    RecordingPort(SerialPort &inner, ExchangeLog &log, const LineTimings &timings = {});

    void setPortName(const std::string &name) override;
    void setBaudRateValue(std::uint32_t speed) override;
    bool Connect() override;
    void Disconnect() override;
    bool Connected() const override { return inner_.Connected(); }
    const PortOpenFailure &lastOpenFailure() const override { return inner_.lastOpenFailure(); }
    std::vector<PortNote> openNotes() const override { return inner_.openNotes(); }
    void setTimings(const LineTimings &timings) override;
    void setStopSignal(const StopSignal *stop) override;
    void announceFrame(std::size_t length) override;
    bool SendByte(std::uint8_t byte) override;
    // The frame goes on whole, so the port inside can send it in one write; each byte is
    // recorded as sent or not.
    std::size_t SendBytes(std::span<const std::uint8_t> bytes) override;
    bool ReadByte(std::uint8_t &byte) override;
    std::size_t drainIdle() override { return inner_.drainIdle(); }
    bool readingMarkRaised() const override { return inner_.readingMarkRaised(); }
    LinkLoss linkLoss() const override { return inner_.linkLoss(); }
    std::string devicePath() const override { return inner_.devicePath(); }

    SerialPort &inner() { return inner_; }
    ExchangeLog &log() { return log_; }

protected:
    // For a port whose name and speed were set on the port inside, not through the recorder.
    void noteTarget(const std::string &name, std::uint32_t speed) {
        portName_ = name;
        speed_ = speed;
    }

private:
    void recordSent(std::uint8_t byte, bool sent);

    SerialPort &inner_;
    ExchangeLog &log_;
    std::string portName_;
    std::uint32_t speed_ = 0;
    int inputMs_;
    const StopSignal *stop_ = nullptr;
    // Kept whether or not the log listens, so it can tell where a frame begins when it starts
    // listening half-way: the next byte's place since the last read or announced frame.
    std::size_t sendPosition_ = 0;
    std::size_t frameLength_ = 0;
};

// Why a port did not open, in a few words for the log: "нет такого порта: /dev/ttyS9".
std::string openFailureText(const PortOpenFailure &failure);

} // namespace tarvel
