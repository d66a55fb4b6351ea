// Sending a run of bytes.
#include "link/send_bytes.h"

namespace tarvel {

void sendBytes(BytePort &port, std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes)
        port.SendByte(byte);
}

} // namespace tarvel
