// The short command frame and its checksum buffer.
#include "link/command_frame.h"

#include "link/control_bytes.h"

namespace tarvel {

void Obnul(CommandBuffer &buffer) {
    buffer.fill(0);
}

std::uint8_t Shet_ks(const CommandBuffer &buffer) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : buffer)
        sum ^= byte;
    return sum;
}

ShortFrame buildShortCommandFrame(std::uint8_t password, std::uint8_t command,
                                  CommandBuffer &buffer) {
    ShortFrame frame{ctl::STX, 0x00, password, command, ctl::ETX, 0x00};
    // STX and the zero byte after it stay out of the checksum; the buffer is cleared first so
    // no byte of an earlier, longer use leaks into it.
    Obnul(buffer);
    buffer[0] = frame[2];
    buffer[1] = frame[3];
    buffer[2] = frame[4];
    frame[5] = Shet_ks(buffer);
    return frame;
}

} // namespace tarvel
