// A network serial server that misbehaves on demand, for what ser2net will not do when asked:
// refuse the speed, never answer a request, refuse COM-PORT-OPTION, hang up at once. A loopback
// server (support/loopback_server.h) that records what came over the wire, raw and with the
// Telnet layer taken off.
#pragma once

#include "link/com_port_option.h"
#include "link/telnet_stream.h"
#include "support/loopback_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tarvel::testing {

struct FakeServerScript {
    bool telnet = true;            // speak Telnet (rfc2217://) or pass bytes raw (tcp://)
    bool agreeOptions = true;      // say yes to BINARY, SGA and COM-PORT-OPTION
    bool answerRequests = true;    // answer the COM-PORT-OPTION requests
    std::uint32_t speedAnswer = 0; // the speed it claims to have set; 0: the one asked for
    bool hangUpAtOnce = false;     // close each connection as soon as it is taken
    bool silent = false;           // take the connection and never say a word
    // Sent (raw, as written here) once the client's first data byte has come.
    std::vector<std::uint8_t> replyToFirstData;
};

class FakePortServer : private telnet::TelnetSink {
public:
    explicit FakePortServer(FakeServerScript script)
        : script_(std::move(script)), server_([this](int fd, int wake) { serve(fd, wake); }) {}

    std::string url() const {
        return std::string(script_.telnet ? "rfc2217" : "tcp") + "://" + server_.address();
    }
    // Every byte the client wrote, as it came over the wire.
    std::vector<std::uint8_t> wire() const {
        const std::lock_guard lock(mutex_);
        return wire_;
    }
    // The client's data bytes, with the Telnet layer taken off.
    std::vector<std::uint8_t> data() const {
        const std::lock_guard lock(mutex_);
        return data_;
    }
    int connections() const { return server_.connections(); }

private:
    // Serves one connection until the client closes it or the test ends.
    void serve(int fd, int wake) {
        if (script_.hangUpAtOnce) return;
        fd_ = fd;
        reader_ = {};
        repliedToData_ = false;
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            if (poll(p, 2, -1) <= 0) continue;
            if (p[1].revents) return;
            std::uint8_t buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return;
            {
                const std::lock_guard lock(mutex_);
                wire_.insert(wire_.end(), buffer, buffer + n);
            }
            if (script_.silent) continue;
            if (script_.telnet) {
                reader_.feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)),
                             *this);
            } else {
                for (ssize_t i = 0; i < n; ++i)
                    data(buffer[i]);
            }
        }
    }

    void send(const std::vector<std::uint8_t> &bytes) {
        [[maybe_unused]] ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    void data(std::uint8_t byte) override {
        {
            const std::lock_guard lock(mutex_);
            data_.push_back(byte);
        }
        if (!repliedToData_ && !script_.replyToFirstData.empty()) send(script_.replyToFirstData);
        repliedToData_ = true;
    }

    void command(telnet::Command c) override {
        using namespace telnet;
        if (c.kind == Command::Kind::Negotiation) {
            const bool asksUs = c.verb == DO || c.verb == DONT;
            if (c.verb == WONT || c.verb == DONT) return;
            const std::uint8_t yes = asksUs ? WILL : DO;
            const std::uint8_t no = asksUs ? WONT : DONT;
            send({IAC, script_.agreeOptions ? yes : no, c.option});
            return;
        }
        if (c.option != kComPortOption || !script_.answerRequests || c.payload.empty()) return;
        std::vector<std::uint8_t> answer = c.payload;
        answer[0] = static_cast<std::uint8_t>(answer[0] + rfc2217::kServerOffset);
        if (c.payload[0] == rfc2217::kSetBaudRate && script_.speedAnswer && answer.size() == 5)
            for (int i = 0; i < 4; ++i)
                answer[1 + i] = static_cast<std::uint8_t>(script_.speedAnswer >> (24 - 8 * i));
        std::vector<std::uint8_t> out;
        appendSubnegotiation(out, kComPortOption, answer);
        send(out);
    }

    FakeServerScript script_;

    // The server thread's own.
    int fd_ = -1;
    telnet::TelnetReader reader_;
    bool repliedToData_ = false;

    mutable std::mutex mutex_;
    std::vector<std::uint8_t> wire_;
    std::vector<std::uint8_t> data_;

    // Last: its thread serves with the members above, and stops before they go.
    LoopbackServer server_;
};

} // namespace tarvel::testing
