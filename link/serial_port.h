// The serial port as the exchanges see it: the byte port plus opening and closing by name and
// speed, and what the idle drain between exchanges needs. A local serial device
// (TCommPortDriver), a port on a network serial server (NetworkPort) and the recorders in front
// of them implement it; makePort picks the kind for a name; tests script it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/byte_port.h"
#include "link/line_timings.h"
#include "link/link_loss.h"
#include "link/port_note.h"
#include "link/port_open_failure.h"

namespace tarvel {

class StopSignal;

class SerialPort : public BytePort {
public:
    // Used at the next Connect; ignored while the port is open.
    virtual void setPortName(const std::string &name) = 0;
    // Applied at once to an open port.
    virtual void setBaudRateValue(std::uint32_t speed) = 0;
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool Connected() const = 0;
    // Why the last Connect left the port closed.
    virtual const PortOpenFailure &lastOpenFailure() const = 0;
    // What the last Connect said about itself, in order (a network port's server and
    // negotiation); empty for a local port.
    virtual std::vector<PortNote> openNotes() const { return {}; }
    // The read and write time-outs of every later wait.
    virtual void setTimings(const LineTimings &timings) = 0;
    // A stop request wakes every read and write wait at once, which then fails; nullptr: none.
    virtual void setStopSignal(const StopSignal *stop) = 0;
    // The next `length` bytes sent make one frame: the exchange log uses it to mask the
    // password of a frame it sees only part of. A port that keeps no log ignores it.
    virtual void announceFrame(std::size_t length) { (void)length; }

    // The idle drain's tick: throws away whatever arrived while no exchange was reading, a
    // bounded amount; how many bytes it threw away.
    virtual std::size_t drainIdle() { return 0; }
    // True while an exchange waits in ReadByte: the idle drain then leaves the port alone.
    virtual bool readingMarkRaised() const { return false; }
    // Why the port closed by itself since the last Connect (a device gone, a server that ended
    // the connection); kind None while it is open, after Disconnect and after a failed Connect.
    virtual LinkLoss linkLoss() const { return {}; }
    // What the open port is: the device path, or a network port's server address
    // ("127.0.0.1:4000"); empty when closed.
    virtual std::string devicePath() const { return {}; }
};

} // namespace tarvel
