// Puts a run of bytes on the line as one frame: one write where the port can, never a pause
// between its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "link/byte_port.h"

namespace tarvel {

// A failed send is not noticed: the exchange is judged by the register's answer alone.
void sendBytes(BytePort &port, std::span<const std::uint8_t> bytes);

} // namespace tarvel
