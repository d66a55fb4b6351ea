// Low-latency mode of a serial driver: a USB adapter otherwise holds received bytes for up to
// its latency timer (16 ms on the common FTDI chips) before handing them on, and every wait for
// the register's answer pays for it.
#pragma once

namespace tarvel {

// Asks the driver to hand over received bytes at once. True when the mode was off and is now
// on, so the caller turns it off again at close. A device that has no such mode (a
// pseudo-terminal, some built-in UARTs) or refuses the change is left as it is, silently.
bool enableLowLatency(int fd);

// Turns the mode off again; only the low-latency flag is put back, so whatever else was
// changed on the line meanwhile stays.
void disableLowLatency(int fd);

} // namespace tarvel
