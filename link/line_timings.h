// The line's timings in one value: the serial port's read and write time-outs, the idle drain's
// interval and the port search's pause. The defaults are the register's own figures; tests
// shorten them where they only wait.
#pragma once

namespace tarvel {

struct LineTimings {
    int inputMs = 200;       // one ReadByte waits this long for a byte
    int outputMs = 500;      // one SendByte waits this long for room on the line
    int pollingMs = 50;      // the idle drain's interval between exchanges
    int searchPauseMs = 300; // the pause after each probe of the port search
};

} // namespace tarvel
