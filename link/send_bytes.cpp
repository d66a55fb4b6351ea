// Sending a run of bytes.
#include "link/send_bytes.h"

namespace tarvel {

void sendBytes(BytePort &port, std::span<const std::uint8_t> bytes) {
    port.SendBytes(bytes);
}

} // namespace tarvel
