// The two byte operations every exchange with the register is made of. The serial port
// implements them; tests drive the protocol code through a scripted port instead.
#pragma once

#include <cstdint>

namespace tarvel {

class BytePort {
public:
    virtual ~BytePort() = default;
    // Hands one byte to the line; false when it could not be written.
    virtual bool SendByte(std::uint8_t byte) = 0;
    // Waits up to the input time-out for one byte; false leaves `byte` as it was.
    virtual bool ReadByte(std::uint8_t &byte) = 0;
};

} // namespace tarvel
