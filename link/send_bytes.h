// Puts a run of bytes on the line, one SendByte each, without pausing between them.
#pragma once

#include <cstdint>
#include <span>

#include "link/byte_port.h"

namespace tarvel {

// A failed send is not noticed: the exchange is judged by the register's answer alone.
void sendBytes(BytePort &port, std::span<const std::uint8_t> bytes);

} // namespace tarvel
