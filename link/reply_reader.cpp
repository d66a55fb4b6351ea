// The reply reader: handshake, frame collection, closing handshake.
#include "link/reply_reader.h"

#include <cstdint>

#include "link/control_bytes.h"
#include "link/frame_parser.h"
#include "link/hex_text.h"

namespace tarvel {

namespace {

constexpr int kEnqReads = 50;
constexpr int kStxReads = 50;
constexpr int kFrameReads = 100;

// Answers the register's ACK to the command with EOT and waits for the ENQ that announces its
// reply. A read that brings nothing leaves the last handshake byte in place and it counts again:
// a held ACK is answered with another EOT, a held ENQ is taken as the announcement.
// `acknowledged`: an ACK or the ENQ really came, so the register took the command.
// `refused`: the register's NAK came and a read after it brought nothing: it refused the frame
// and has nothing more to say, so the wait ends there.
bool awaitAnnouncement(BytePort &port, bool &acknowledged, bool &refused) {
    std::uint8_t handshake = 0x00;
    auto read = [&] {
        const bool got = port.ReadByte(handshake);
        if (got && (handshake == ctl::ACK || handshake == ctl::ENQ)) acknowledged = true;
        return got;
    };
    read();
    if (handshake == ctl::ACK) port.SendByte(ctl::EOT);
    for (int reads = 0; reads < kEnqReads; ++reads) {
        if (!read() && handshake == ctl::NAK) {
            refused = true;
            return false;
        }
        if (handshake == ctl::ENQ) return true;
        if (handshake == ctl::ACK) port.SendByte(ctl::EOT);
    }
    return false;
}

// Waits for the STX (at most 50 reads; bytes before it are passed over), then collects the
// frame to its unescaped ETX (at most 100 reads). A register that falls silent ends the frame
// where it stopped, so the frame holds only bytes that really came.
ReplyFrame collectFrame(BytePort &port) {
    FrameParser parser;
    for (int read = 0; read < kStxReads && !parser.started(); ++read) {
        std::uint8_t byte = 0x00;
        if (port.ReadByte(byte)) parser.add(byte);
    }
    if (!parser.started()) return {};
    for (int read = 0; read < kFrameReads && !parser.ended(); ++read) {
        std::uint8_t byte = 0x00;
        if (!port.ReadByte(byte)) break;
        parser.add(byte);
    }
    return {bytesToHex(parser.frame()), parser.ended()};
}

} // namespace

std::string readReply(BytePort &port) {
    return readReplyFrame(port).hex;
}

ReplyFrame readReplyFrame(BytePort &port) {
    bool acknowledged = false;
    bool refused = false;
    if (!awaitAnnouncement(port, acknowledged, refused)) {
        ReplyFrame none;
        none.acknowledged = acknowledged;
        none.refused = refused;
        return none;
    }
    port.SendByte(ctl::ACK);

    ReplyFrame reply = collectFrame(port);
    reply.acknowledged = acknowledged;

    // The closing handshake runs once the register has announced a reply, whatever came of the
    // frame, so the register is not left waiting for our ACK.
    std::uint8_t ignored = 0x00;
    port.ReadByte(ignored); // checksum after ETX; never verified
    port.SendByte(ctl::ACK);
    port.ReadByte(ignored); // the register's closing EOT
    return reply;
}

} // namespace tarvel
