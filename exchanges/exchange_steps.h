// The steps the operations share, on the exchange's guarded port.
#pragma once

#include <cstdint>
#include <string>

#include "exchanges/guarded_port.h"
#include "exchanges/short_command.h"

namespace tarvel {

// The presence probe: ready, busy, or nothing (also after a stop).
ProbeAnswer probeRegister(GuardedPort &port);

// The short command exchange of `command` (status or mode), its reply decoded and described.
ShortCommandResult shortCommand(GuardedPort &port, std::uint8_t password, std::uint8_t command);

// The status query's short command.
ShortCommandResult statusQuery(GuardedPort &port, std::uint8_t password);

} // namespace tarvel
