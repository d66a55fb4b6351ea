// A serial device as the tool uses it: opened by name (resolved by resolvePortName), with
// blocking reads and writes bounded by the line's time-outs and an idle drain between exchanges.
// Ports on a network serial server are another class (NetworkPort); makePort picks.
//
// One class on every platform: the members that do not call the system are in
// comm_port_driver.cpp, the device's part in comm_port_driver_posix.cpp and
// comm_port_driver_win32.cpp.
#pragma once

#include "link/port_names.h"
#include "link/serial_port.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvel {

class TCommPortDriver : public SerialPort {
public:
    static constexpr int kInBufSize = 2048;
    static constexpr int kOutBufSize = 2048;

    // The port names of this process (TARVEL_PORT_DIR), or those given.
    TCommPortDriver();
    explicit TCommPortDriver(PortNameContext names);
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
    std::size_t drainIdle() override;
    bool readingMarkRaised() const override { return reading_; }
    LinkLoss linkLoss() const override { return loss_; }

    const PortOpenFailure &lastOpenFailure() const override { return failure_; }
    void setTimings(const LineTimings &timings) override;
    const LineTimings &timings() const { return timings_; }
    void setStopSignal(const StopSignal *stop) override;
    // The device path of the open port; empty when closed.
    std::string devicePath() const override { return devicePath_; }

private:
    bool stopRequested() const;
    // The device went away (a USB adapter pulled out): closed, so every later read and send
    // fails at once instead of waiting, and the next connect opens it afresh. `error`: the
    // system's error number, 0 when it gave none (a read of 0 bytes, a hang-up from poll).
    void hangUp(int error = 0);

    // The platform's part, in comm_port_driver_posix.cpp (termios, poll) and
    // comm_port_driver_win32.cpp (the Win32 serial API, overlapped transfers). The members above
    // check that the device is open before they get here.
    //
    // Opens the resolved device and sets its line; on failure failure_ says why, and nothing
    // stays open.
    bool openDevice(const std::string &path);
    bool deviceOpen() const;
    // The speed, 8N1, no handshake, DTR and RTS raised; empties both queues.
    bool applyLineSettings();
    void closeDevice();
    // One byte out, waiting for room at most the output time-out; one byte in, waiting at most
    // the input time-out. A stop ends either wait at once.
    bool writeDeviceByte(std::uint8_t byte);
    bool readDeviceByte(std::uint8_t &byte);
    // What is queued now, without waiting; a bounded amount.
    std::size_t drainDevice();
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
    bool typedPath_ = false; // the port being opened was named by a path the operator typed
    std::string devicePath_;
    bool reading_ = false;
    PortOpenFailure failure_;
    LinkLoss loss_;
    LineTimings timings_;
    const StopSignal *stop_ = nullptr;
};

} // namespace tarvel
