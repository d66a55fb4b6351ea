// The presence probe that opens every exchange: one ENQ out, one byte back.
#pragma once

#include <string>

#include "link/byte_port.h"

namespace tarvel {

// Sends ENQ once and reads one byte. Returns that byte as two upper-case hexadecimal digits:
// "06" ready, "15" busy, "00" when nothing came (or the port is closed).
std::string Zapros(BytePort &port);

} // namespace tarvel
