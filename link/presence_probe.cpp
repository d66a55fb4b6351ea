// The presence probe.
#include "link/presence_probe.h"

#include <cstdint>

#include "link/control_bytes.h"
#include "link/hex_text.h"

namespace tarvel {

ProbeAnswer probePresence(BytePort &port) {
    port.SendByte(ctl::ENQ);
    // A read that brings nothing leaves the byte alone, so silence reads as "00".
    std::uint8_t answer = 0x00;
    port.ReadByte(answer);
    return static_cast<ProbeAnswer>(answer);
}

std::string probeAnswerText(ProbeAnswer answer) {
    return byteToHex(static_cast<std::uint8_t>(answer));
}

std::string Zapros(BytePort &port) {
    return probeAnswerText(probePresence(port));
}

} // namespace tarvel
