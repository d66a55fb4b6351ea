// Which devices may be opened as a port, decided from the device node and sysfs alone: merely
// opening some devices acts (a watchdog arms itself, /dev/ptmx makes a new terminal), so a
// device is opened only once it is known to be a serial line.
#pragma once

#include "link/port_open_failure.h"

#include <string>
#include <sys/stat.h>

namespace tarvel {

struct DeviceCheck {
    PortOpenFailure::Kind refusal = PortOpenFailure::Kind::None; // None: may be opened
    int error = 0;     // the system's error when the node could not be looked at
    struct stat node{}; // the device node as checked, followed through links
};

// A serial line is a character device whose sysfs node (under `sysRoot`) belongs to the tty
// subsystem, or a pseudo-terminal's slave, which has no sysfs node. Terminals that are no
// lines are refused: the controlling terminal, the console, /dev/ptmx and the virtual consoles.
DeviceCheck checkSerialDevice(const std::string &path, const std::string &sysRoot);

struct OpenedDevice {
    int fd = -1; // open read-write, non-blocking, close-on-exec, no controlling terminal
    PortOpenFailure::Kind refusal = PortOpenFailure::Kind::None;
    int error = 0;
};

// Opens the device `checked` looked at. When the path now leads elsewhere (a link swapped after
// the check) or to no terminal, the descriptor is closed again and the open refused.
OpenedDevice openCheckedDevice(const std::string &path, const DeviceCheck &checked);

} // namespace tarvel
