// The register's answer to the presence probe as a value: the byte it sent back to ENQ, with
// names for the two the exchanges act on and for silence.
#pragma once

#include <cstdint>
#include <string>

#include "link/control_bytes.h"

namespace tarvel {

// Any other byte the register may answer is held as it came.
enum class ProbeAnswer : std::uint8_t {
    None = 0x00, // nothing came, or the port is closed
    Ready = ctl::ACK,
    Busy = ctl::NAK,
};

// The answer as two upper-case hexadecimal digits: "06", "15", "00", or another byte's digits.
std::string probeAnswerText(ProbeAnswer answer);

} // namespace tarvel
