// The tool's end of the line for the simulator's own tests: the published port opened with raw
// termios, command frames built from the tool's side, and reads with time-outs.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvel::testing {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, DLE = 0x10,
                       NAK = 0x15;

inline Bytes &operator+=(Bytes &a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes operator+(Bytes a, const Bytes &b) {
    return a += b;
}

// STX, 0x00, password, command, parameters, text, ETX and the XOR from the password through ETX.
inline Bytes commandFrame(std::uint8_t password, std::uint8_t command, const Bytes &body = {}) {
    Bytes frame{STX, 0x00, password, command};
    for (std::uint8_t byte : body) // a loop, not insert(): GCC 12 misreads an empty insert
        frame.push_back(byte);
    frame.push_back(ETX);
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum ^= frame[i];
    frame.push_back(sum);
    return frame;
}

// A reply's data as the register puts it on the line: STX, escaped data, ETX, checksum.
inline Bytes replyOnLine(const Bytes &data) {
    Bytes line{STX};
    std::uint8_t sum = 0;
    for (std::uint8_t byte : data) {
        if (byte == DLE || byte == ETX) {
            line.push_back(DLE);
            sum ^= DLE;
        }
        line.push_back(byte);
        sum ^= byte;
    }
    line.push_back(ETX);
    line.push_back(sum ^ ETX);
    return line;
}

class ToolSide {
public:
    explicit ToolSide(const std::string &path, speed_t speed = B115200) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        termios settings{};
        tcgetattr(fd_, &settings);
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        cfsetspeed(&settings, speed);
        apply(settings);
    }
    ~ToolSide() {
        if (fd_ >= 0) close(fd_);
    }
    ToolSide(const ToolSide &) = delete;
    ToolSide &operator=(const ToolSide &) = delete;

    int fd() const { return fd_; }
    termios settings() const {
        termios settings{};
        tcgetattr(fd_, &settings);
        return settings;
    }
    void apply(const termios &settings) {
        if (tcsetattr(fd_, TCSANOW, &settings) != 0) throw std::runtime_error("tcsetattr");
    }

    void send(const Bytes &bytes) const {
        if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            throw std::runtime_error("write to the simulator failed");
    }
    void send(std::uint8_t byte) const { send(Bytes{byte}); }

    // Up to `count` bytes; stops early when nothing more comes for `ms`.
    Bytes read(std::size_t count, int ms = 2000) const {
        Bytes out;
        while (out.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0 || !(p.revents & POLLIN)) break;
            std::uint8_t buffer[4096];
            ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
            if (n <= 0) break;
            out.insert(out.end(), buffer, buffer + n);
        }
        return out;
    }
    // Everything that arrives until the line has been quiet for `quietMs`.
    Bytes readUntilQuiet(int quietMs = 300) const { return read(1'000'000, quietMs); }
    // What the register sends next: waits up to `firstMs` for it to begin, then takes bytes
    // until the line has been quiet for `quietMs`.
    Bytes readBurst(int firstMs = 1500, int quietMs = 400) const {
        Bytes first = read(1, firstMs);
        return first.empty() ? first : first + readUntilQuiet(quietMs);
    }

    // One whole exchange as a well-behaved tool runs it after the frame: EOT after the ACK, ACK
    // after the ENQ, ACK after the reply. Gives everything the register sent, in order; stops
    // following the handshake where the register leaves it.
    Bytes exchange(const Bytes &frame) const {
        send(frame);
        Bytes got = readBurst();
        if (got != Bytes{ACK}) return got;
        send(EOT);
        Bytes enq = readBurst();
        got += enq;
        if (enq != Bytes{ENQ}) return got;
        send(ACK);
        Bytes reply = readBurst();
        got += reply;
        if (reply.size() < 3 || reply[0] != STX || reply[reply.size() - 2] != ETX) return got;
        send(ACK);
        return got + readBurst();
    }

private:
    int fd_ = -1;
};

} // namespace tarvel::testing
