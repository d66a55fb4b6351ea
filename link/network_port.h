// The serial port of a network serial server (a Moxa-style box, ser2net): tcp://HOST:PORT is a
// raw TCP stream to the server's serial line, rfc2217://HOST:PORT is Telnet with the
// COM-PORT-OPTION, which also sets the line from afar. Every wait blocks in poll() together with
// the stop signal, so a stop or a close wakes it at once.
#pragma once

#include "link/com_port_option.h"
#include "link/network_port_name.h"
#include "link/serial_port.h"
#include "link/telnet_stream.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace tarvel {

class Deadline;

class NetworkPort : public SerialPort, private telnet::TelnetSink {
public:
    // The whole connect (name look-up, TCP, Telnet negotiation) takes at most this long.
    static constexpr int kConnectTimeoutMs = 3000;
    // How long the server's answers to the line settings are waited for, and how long a
    // SET-CONTROL answer is waited for once those are in (a server on a pseudo-terminal cannot
    // raise DTR and may never answer): then the port goes on without them.
    static constexpr int kLineAnswerWaitMs = 1000;
    static constexpr int kControlAnswerWaitMs = 100;

    NetworkPort() = default;
    ~NetworkPort() override;
    NetworkPort(const NetworkPort &) = delete;
    NetworkPort &operator=(const NetworkPort &) = delete;

    void setPortName(const std::string &name) override;
    // On an open rfc2217:// port the speed goes to the server at once (and both buffers are
    // purged); on a tcp:// port only the server sets it.
    void setBaudRateValue(std::uint32_t speed) override;
    bool Connect() override;
    void Disconnect() override;
    bool Connected() const override { return fd_ >= 0; }
    bool SendByte(std::uint8_t byte) override;
    bool ReadByte(std::uint8_t &byte) override;
    const PortOpenFailure &lastOpenFailure() const override { return failure_; }
    std::vector<PortNote> openNotes() const override { return notes_; }
    void setTimings(const LineTimings &timings) override { timings_ = timings; }
    void setStopSignal(const StopSignal *stop) override { stop_ = stop; }

    // The operator's input time-out for network ports ([Net] timeout_ms); a read waits the
    // longer of it and the line's own. 0: the line's own.
    void setInputTimeoutMs(int ms) { inputFloorMs_ = ms; }
    int inputTimeoutMs() const;
    // Throws away whatever arrived while no exchange was reading; how many data bytes.
    std::size_t drainIdle();
    bool readingMarkRaised() const { return reading_; }
    // The server's address as connected to ("127.0.0.1:4000"); empty when closed.
    const std::string &peerAddress() const { return peer_; }

private:
    struct PendingRequest {
        rfc2217::Request request;
        bool answered = false;
        std::uint32_t answer = 0;
        std::chrono::steady_clock::time_point at{};
    };

    bool fail(PortOpenFailure::Kind kind, std::string systemText);
    bool connectSocket(const NetworkPortName &name, const Deadline &deadline);
    bool negotiateOptions(const Deadline &deadline);
    bool setLine(const Deadline &deadline);
    void note(std::string text);

    short waitFor(short events, int ms);
    bool stopRequested() const;
    // Reads what is there without waiting; false when the connection ended (then closed).
    bool receiveSome();
    // Writes all of `bytes` within the deadline; false (and closed) when the connection failed.
    bool sendAll(const std::vector<std::uint8_t> &bytes, const Deadline &deadline);
    void hangUp();

    void data(std::uint8_t byte) override;
    void command(telnet::Command command) override;

    std::string portName_;
    std::uint32_t speed_ = 115200;
    LineTimings timings_;
    const StopSignal *stop_ = nullptr;
    int inputFloorMs_ = 0;

    int fd_ = -1;
    bool telnet_ = false;
    std::string peer_;
    bool reading_ = false;
    PortOpenFailure failure_;
    std::vector<PortNote> notes_;

    std::deque<std::uint8_t> inbox_;
    telnet::TelnetReader reader_;
    telnet::OptionNegotiation options_;
    std::vector<std::uint8_t> replies_; // negotiation answers waiting to go out
    std::vector<PendingRequest> requests_;
};

} // namespace tarvel
