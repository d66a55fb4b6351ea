// The reply reader: the receive handshake that follows every command frame, and the reply frame
// it collects, kept as hexadecimal text with the DLE escapes undone.
#pragma once

#include <string>

#include "link/byte_port.h"

namespace tarvel {

// Answers the register's ACK with EOT, waits (at most 50 reads) for its ENQ, answers ACK,
// collects the frame from STX to the unescaped ETX (at most 100 reads), then reads the checksum,
// answers ACK and reads the closing EOT. Returns the frame as two upper-case digits per byte,
// from "02" to the ending "03"; empty when no ENQ or no STX came. A read that brings nothing
// ends the frame: only bytes the register really sent are kept.
std::string readReply(BytePort &port);

struct ReplyFrame {
    std::string hex;       // as readReply gives it
    bool complete = false; // the frame came to its unescaped ETX
    // The register took the command: its ACK, or the ENQ of its reply, came after the frame.
    bool acknowledged = false;
    // The register said no: its NAK came, and then nothing more within a read. The reader ends
    // there instead of waiting out the rest of its 50 reads for an announcement that cannot
    // come; a register that goes on talking after a NAK is read as before.
    bool refused = false;
};

// The same, saying whether the frame came whole: a register that fell silent before its ETX
// leaves a reply that is not one.
ReplyFrame readReplyFrame(BytePort &port);

} // namespace tarvel
