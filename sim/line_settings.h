// The line settings the register works at. A register hears only noise at any other speed or
// framing, so the simulator answers only when the tool has set the line this way.
#pragma once

#include <termios.h>

#include <optional>

namespace sim {

// The termios speed constant for a speed in bits per second, if the platform has one.
std::optional<speed_t> speedConstant(unsigned long bitsPerSecond);

// Speed, 8 data bits, no parity, one stop bit, raw: no line editing, echo, signals, output
// processing, flow control or carriage-return translation.
bool lineSetForRegister(const termios &settings, speed_t speed);

} // namespace sim
