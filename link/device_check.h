// Which devices may be opened as a port, decided from the device node and sysfs alone: merely
// opening some devices acts (a watchdog arms itself, /dev/ptmx makes a new terminal), so a
// device is opened only once it is known to be a serial line.
#pragma once

#include "link/port_open_failure.h"

#include <string>
#include <sys/stat.h>

namespace tarvel {

// Why a terminal that is a session's controlling terminal is refused, for the operator.
inline constexpr const char *kSessionTerminalText =
    "это управляющий терминал сеанса: в нём работает командная оболочка";

struct DeviceCheck {
    PortOpenFailure::Kind refusal = PortOpenFailure::Kind::None; // None: may be opened
    int error = 0;       // the system's error when the node could not be looked at
    struct stat node {}; // the device node as checked, followed through links
    std::string reason;  // for the operator (UTF-8), when a terminal is refused for what it is
};

// A serial line is a character device whose sysfs node (under `sysRoot`) belongs to the tty
// subsystem, or a pseudo-terminal's slave, which has no sysfs node. Terminals that are no
// lines are refused: the controlling terminal, the console, /dev/ptmx and the virtual consoles,
// and whatever terminal the kernel writes its console to (`sysRoot`/class/tty/console/active).
DeviceCheck checkSerialDevice(const std::string &path, const std::string &sysRoot);

// True when a process of any session, another user's too, has the terminal `device` (a node's
// st_rdev) as its controlling terminal: a shell works there, and the register's bytes would
// go into it. Read from `procRoot`'s process table, which a process hidden from this user
// (hidepid) keeps out of sight; so it is a check for typed paths, not a guarantee.
bool isSessionTerminal(dev_t device, const std::string &procRoot = "/proc");

struct OpenedDevice {
    int fd = -1; // open read-write, non-blocking, close-on-exec, no controlling terminal
    PortOpenFailure::Kind refusal = PortOpenFailure::Kind::None;
    int error = 0;
    std::string reason; // as DeviceCheck's
};

// Opens the device `checked` looked at. When the path now leads elsewhere (a link swapped after
// the check), to no terminal, or to the controlling terminal of this program's session under any
// of its names (/dev/pts/N as well as /dev/tty), the descriptor is closed again and the open
// refused, before anything is sent or any setting changed.
OpenedDevice openCheckedDevice(const std::string &path, const DeviceCheck &checked);

} // namespace tarvel
