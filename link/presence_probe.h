// The presence probe that opens every exchange: one ENQ out, one byte back.
#pragma once

#include <string>

#include "link/byte_port.h"
#include "link/probe_answer.h"

namespace tarvel {

// Sends ENQ once and reads one byte: the register's answer, None when nothing came.
ProbeAnswer probePresence(BytePort &port);

// The same answer as two upper-case hexadecimal digits: "06" ready, "15" busy, "00" when
// nothing came (or the port is closed).
std::string Zapros(BytePort &port);

} // namespace tarvel
