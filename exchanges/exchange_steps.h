// The steps the operations share, on the exchange's guarded port.
#pragma once

#include <cstdint>
#include <string>

#include "exchanges/guarded_port.h"
#include "exchanges/short_command.h"

namespace tarvel {

// The presence probe: "06" ready, "15" busy, "00" nothing (also after a stop).
std::string probeRegister(GuardedPort &port);

// The short command exchange of `command` (status or mode), without decoding the reply.
ShortCommandResult shortCommand(GuardedPort &port, std::uint8_t password, std::uint8_t command);

// The status query: the short command, then the memo lines and the caption.
ShortCommandResult statusQuery(GuardedPort &port, std::uint8_t password);

} // namespace tarvel
