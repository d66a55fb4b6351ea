// The serial port as the tool uses it: one object, opened by connect or the port search, with
// blocking reads and writes bounded by the line's time-outs and an idle drain between exchanges.
// A tcp:// or rfc2217:// name opens a port on a network serial server instead, through which
// every call then goes.
#pragma once

#include "link/port_names.h"
#include "link/serial_port.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvel {

class TCommPortDriver : public SerialPort {
public:
    static constexpr int kInBufSize = 2048;
    static constexpr int kOutBufSize = 2048;

    TCommPortDriver();
    ~TCommPortDriver() override;
    TCommPortDriver(const TCommPortDriver &) = delete;
    TCommPortDriver &operator=(const TCommPortDriver &) = delete;

    // Used at the next Connect; ignored while the port is open.
    void setPortName(const std::string &name) override;
    const std::string &portName() const { return portName_; }
    // Applied at once to an open port (which also empties both queues).
    void setBaudRateValue(std::uint32_t speed) override;
    std::uint32_t baudRateValue() const { return speed_; }
    void setPortNameContext(PortNameContext context) { names_ = std::move(context); }

    bool Connect() override;
    void Disconnect() override;
    bool Connected() const override;
    bool SendByte(std::uint8_t byte) override;
    bool ReadByte(std::uint8_t &byte) override;

    // The idle drain's tick: throws away whatever arrived while no exchange was reading.
    // Returns how many bytes it threw away.
    std::size_t drainIdle();
    bool readingMarkRaised() const;

    const PortOpenFailure &lastOpenFailure() const override { return failure_; }
    std::vector<PortNote> openNotes() const override { return notes_; }
    void setTimings(const LineTimings &timings) override;
    const LineTimings &timings() const { return timings_; }
    void setStopSignal(const StopSignal *stop) override;
    // The device path of the open port (a network port's server address); empty when closed.
    const std::string &devicePath() const { return devicePath_; }

private:
    bool applyLineSettings();
    bool connectNetwork();
    bool stopRequested() const;
    void closeDevice();
    void hangUp();
#ifdef _WIN32
    // One overlapped transfer of up to `size` bytes (at most the transfer buffer's), waited for
    // with the stop signal; gives the bytes moved, or -1 when the device failed.
    long transfer(bool reading, void *data, unsigned long size, int waitMs);
    unsigned long queued(bool input);

    // The OVERLAPPED and the buffer of the port's transfers: they live on the heap, as a
    // transfer whose cancel never completed (a USB adapter pulled out) may still write to them
    // after it was given up; such a block is left to the system, never reused.
    struct TransferBlock;
    TransferBlock *io_ = nullptr;
    void *handle_ = nullptr;
    void *ioEvent_ = nullptr;

public:
    // The open port's HANDLE (nullptr when closed), for tests that read its settings back.
    void *nativeHandle() const {
        return handle_;
    }

private:
#else
    short waitFor(short events, int ms);

    int fd_ = -1;
    bool lowLatencyOurs_ = false; // turned on at open, so turned off again at close
#endif

    std::string portName_;
    std::uint32_t speed_ = 115200;
    PortNameContext names_;
    std::string devicePath_;
    bool reading_ = false;
    PortOpenFailure failure_;
    std::vector<PortNote> notes_;
    // The network port (a NetworkPort) while the name is a tcp:// or rfc2217:// one.
    std::unique_ptr<SerialPort> network_;
    LineTimings timings_;
    const StopSignal *stop_ = nullptr;
};

} // namespace tarvel
