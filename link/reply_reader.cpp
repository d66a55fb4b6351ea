// The reply reader: handshake, frame collection with DLE escapes, closing handshake.
#include "link/reply_reader.h"

#include <cstdint>
#include <utility>

#include "link/control_bytes.h"
#include "link/hex_text.h"

namespace tarvel {

namespace {

constexpr int kEnqReads = 50;
constexpr int kStxReads = 50;
constexpr int kFrameReads = 100;

// The frame as text, from its STX on. Inside the frame DLE DLE stands for a data byte 0x10 and
// DLE ETX for a data byte 0x03; the first ETX with no DLE before it ends the frame.
class FrameText {
public:
    // Appends one received byte; true when it ended the frame.
    bool add(std::uint8_t byte) {
        text_ += byteToHex(byte);
        if (escapePending_) {
            escapePending_ = false;
            // The escaping DLE goes; the byte it escaped stays as plain data.
            if (byte == ctl::DLE || byte == ctl::ETX) text_.erase(text_.size() - 4, 2);
            return false;
        }
        if (byte == ctl::DLE) escapePending_ = true;
        ended_ = byte == ctl::ETX;
        return ended_;
    }

    std::string take() && { return std::move(text_); }
    bool ended() const { return ended_; }

private:
    std::string text_ = byteToHex(ctl::STX);
    bool escapePending_ = false;
    bool ended_ = false;
};

// Answers the register's ACK to the command with EOT and waits for the ENQ that announces its
// reply. A read that brings nothing leaves the last handshake byte in place and it counts again:
// a held ACK is answered with another EOT, a held ENQ is taken as the announcement.
bool awaitAnnouncement(BytePort &port) {
    std::uint8_t handshake = 0x00;
    port.ReadByte(handshake);
    if (handshake == ctl::ACK) port.SendByte(ctl::EOT);
    for (int read = 0; read < kEnqReads; ++read) {
        port.ReadByte(handshake);
        if (handshake == ctl::ENQ) return true;
        if (handshake == ctl::ACK) port.SendByte(ctl::EOT);
    }
    return false;
}

// True once a real STX arrived; bytes before it are passed over.
bool awaitFrameStart(BytePort &port) {
    for (int read = 0; read < kStxReads; ++read) {
        std::uint8_t byte = 0x00;
        if (port.ReadByte(byte) && byte == ctl::STX) return true;
    }
    return false;
}

// Collects the frame after its STX. A register that falls silent ends the frame where it
// stopped, so the text holds only bytes that really came.
ReplyFrame collectFrame(BytePort &port) {
    FrameText frame;
    for (int read = 0; read < kFrameReads; ++read) {
        std::uint8_t byte = 0x00;
        if (!port.ReadByte(byte)) break;
        if (frame.add(byte)) break;
    }
    const bool complete = frame.ended();
    return {std::move(frame).take(), complete};
}

} // namespace

std::string readReply(BytePort &port) {
    return readReplyFrame(port).hex;
}

ReplyFrame readReplyFrame(BytePort &port) {
    if (!awaitAnnouncement(port)) return {};
    port.SendByte(ctl::ACK);

    ReplyFrame reply;
    if (awaitFrameStart(port)) reply = collectFrame(port);

    // The closing handshake runs once the register has announced a reply, whatever came of the
    // frame, so the register is not left waiting for our ACK.
    std::uint8_t ignored = 0x00;
    port.ReadByte(ignored); // checksum after ETX; never verified
    port.SendByte(ctl::ACK);
    port.ReadByte(ignored); // the register's closing EOT
    return reply;
}

} // namespace tarvel
