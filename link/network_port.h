// The serial port of a network serial server (a Moxa-style box, ser2net): tcp://HOST:PORT is a
// raw TCP stream to the server's serial line, rfc2217://HOST:PORT is Telnet with the
// COM-PORT-OPTION, which also sets the line from afar. The Telnet negotiation and the line
// settings are here; the connection underneath is a NetSocket, whose waits a stop or a close
// wakes at once.
#pragma once

#include "link/com_port_option.h"
#include "link/net_socket.h"
#include "link/network_port_name.h"
#include "link/serial_port.h"
#include "link/telnet_stream.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tarvel {

class Deadline;

class NetworkPort : public SerialPort, private telnet::TelnetSink {
public:
    // The whole connect (name look-up, TCP, Telnet negotiation) takes at most this long.
    static constexpr int kConnectTimeoutMs = 3000;
    // How long the server's answers to the line settings are waited for. Answers to the rest
    // (SET-CONTROL of DTR and RTS, which a server on a pseudo-terminal may never answer, and SGA)
    // are then waited for at most as long again as the line's answers took, never longer than
    // kControlAnswerWaitMs, and not at all when the server answered none of their kind.
    static constexpr int kLineAnswerWaitMs = 1000;
    static constexpr int kControlAnswerWaitMs = 100;
    // Data bytes kept while the connection is negotiated and the line set; the purge at the end
    // of the set-up drops them anyway, and a server that floods meanwhile is not buffered.
    static constexpr std::size_t kSetUpDataKept = 4096;

    // `open` makes the connection; a test gives a scripted one.
    explicit NetworkPort(SocketOpener open = openNetSocket);
    ~NetworkPort() override;
    NetworkPort(const NetworkPort &) = delete;
    NetworkPort &operator=(const NetworkPort &) = delete;

    void setPortName(const std::string &name) override;
    // On an open rfc2217:// port the speed goes to the server at once (and both buffers are
    // purged); on a tcp:// port only the server sets it.
    void setBaudRateValue(std::uint32_t speed) override;
    bool Connect() override;
    void Disconnect() override;
    bool Connected() const override { return socket_ != nullptr; }
    bool SendByte(std::uint8_t byte) override;
    // The whole frame in one send, so it leaves as one packet.
    std::size_t SendBytes(std::span<const std::uint8_t> bytes) override;
    bool ReadByte(std::uint8_t &byte) override;
    const PortOpenFailure &lastOpenFailure() const override { return failure_; }
    std::vector<PortNote> openNotes() const override { return notes_; }
    void setTimings(const LineTimings &timings) override { timings_ = timings; }
    void setStopSignal(const StopSignal *stop) override { stop_ = stop; }
    std::size_t drainIdle() override;
    bool readingMarkRaised() const override { return reading_; }
    LinkLoss linkLoss() const override { return loss_; }
    // The server's address as connected to ("127.0.0.1:4000"); empty when closed.
    std::string devicePath() const override { return peer_; }

    // The operator's input time-out for network ports ([Net] timeout_ms); a read waits the
    // longer of it and the line's own. 0: the line's own.
    void setInputTimeoutMs(int ms) { inputFloorMs_ = ms; }
    int inputTimeoutMs() const;

private:
    struct PendingRequest {
        rfc2217::Request request;
        bool answered = false;
        std::uint32_t answer = 0;
        std::chrono::steady_clock::time_point at{};
    };

    bool fail(PortOpenFailure::Kind kind, std::string systemText);
    bool negotiateOptions(const Deadline &deadline);
    bool setLine(const Deadline &deadline);
    void noteLineAnswers(std::chrono::steady_clock::time_point sent);
    void note(std::string text);

    bool stopRequested() const;
    // Reads what is there without waiting: how many bytes came, or -1 when the connection ended
    // (then closed).
    long receiveSome();
    // Waits for bytes at most `ms`, then reads what came; false when the connection ended.
    bool receiveWithin(int ms);
    // Writes all of `bytes` within the deadline; how many went. A connection that failed, or a
    // frame cut short, is closed.
    std::size_t sendAll(std::span<const std::uint8_t> bytes, const Deadline &deadline);
    // Bytes that came: into the inbox, through the Telnet layer on an rfc2217:// port.
    void take(std::span<const std::uint8_t> got);
    // The server ended the connection: closed, with why and what it said first kept in loss_.
    void hangUp();
    // Closed on our side (a frame cut short by a stop).
    void closeConnection();
    // The reason for a connect that the server ended: its words, or the system's.
    std::string endReason() const;
    // Reads on while what came looks like the server's text: true when the server then closed
    // (its words are in loss_); false when other bytes came or the read's time is up.
    bool serverIsTalking(const Deadline &deadline);

    void data(std::uint8_t byte) override;
    void command(telnet::Command command) override;

    SocketOpener open_;
    std::string portName_;
    std::uint32_t speed_ = 115200;
    LineTimings timings_;
    const StopSignal *stop_ = nullptr;
    int inputFloorMs_ = 0;

    std::unique_ptr<NetSocket> socket_;
    bool telnet_ = false;
    bool settingUp_ = false; // negotiating, or setting the line: data bytes are capped
    std::string peer_;
    bool reading_ = false;
    PortOpenFailure failure_;
    LinkLoss loss_;
    // Bytes went out and nothing has been read since: the next byte is the register's answer,
    // a control byte, never text.
    bool awaitingAnswer_ = false;
    std::vector<PortNote> notes_;

    std::deque<std::uint8_t> inbox_;
    telnet::TelnetReader reader_;
    telnet::OptionNegotiation options_;
    std::vector<std::uint8_t> replies_; // negotiation answers waiting to go out
    std::vector<PendingRequest> requests_;
};

} // namespace tarvel
