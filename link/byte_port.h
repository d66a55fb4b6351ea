// The byte operations every exchange with the register is made of. The serial port implements
// them; tests drive the protocol code through a scripted port instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarvel {

class BytePort {
public:
    virtual ~BytePort() = default;
    // Hands one byte to the line; false when it could not be written.
    virtual bool SendByte(std::uint8_t byte) = 0;
    // Waits up to the input time-out for one byte; false leaves `byte` as it was.
    virtual bool ReadByte(std::uint8_t &byte) = 0;
    // Hands a whole frame to the line; how many of its bytes, from the first, were written. A
    // port that can put a run of bytes on its line at once overrides it: a network port sends a
    // frame as one packet, not one per byte.
    virtual std::size_t SendBytes(std::span<const std::uint8_t> bytes) {
        // Every byte is tried, as a line that refused one may take the next; the count stops at
        // the first refusal.
        std::size_t sent = 0;
        bool refused = false;
        for (const std::uint8_t byte : bytes) {
            refused = !SendByte(byte) || refused;
            if (!refused) ++sent;
        }
        return sent;
    }
};

} // namespace tarvel
