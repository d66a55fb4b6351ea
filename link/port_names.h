// Turns the name in the port box ("COM3", a device path) into the device that is opened:
// port_names_posix.cpp on the device tree, port_names_win32.cpp on the system's own COM names.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tarvel {

struct PortNameContext {
    // A folder whose entries are the only ports that exist (tests and the demo); empty: unused.
    std::string portDir;
    // The operator's own names, e.g. COM3 -> /dev/serial/by-id/usb-...
    std::map<std::string, std::string> mapping;
    // The settings file's [Net] timeout_ms: a network port's input time-out, for a slow
    // network; a read still waits at least the line's own. 0: not set.
    int networkTimeoutMs = 0;
    // Roots of the device and sysfs trees, replaceable so the real-device order can be tested.
    std::string devRoot = "/dev";
    std::string sysRoot = "/sys";
};

struct ResolvedPort {
    bool found = false;
    std::string path;   // the device to open, when found
    bool typed = false; // the name was a path, opened as typed: no device the machine offers
};

// The context of this process: TARVEL_PORT_DIR from the environment, no mapping. (On Windows
// an empty one: the port folder is a device-tree arrangement.)
PortNameContext portNameContextFromEnvironment();

// With a port folder, only its entries exist (a name with "/" is refused). Otherwise: a name
// with "/" is a path; then the mapping; then COMn as the n-th real serial device of the machine.
// A resolved path holding a NUL is refused. On Windows COMn opens \\.\COMn and a \\.\ name
// opens as typed.
ResolvedPort resolvePortName(const std::string &name, const PortNameContext &context);

// The machine's serial devices in COM order: built-in UARTs that have hardware behind them,
// then USB and CDC adapters in the order of their /dev/serial/by-id names. On Windows the COM1
// to COM9 that the system knows.
std::vector<std::string> realSerialDevices(const PortNameContext &context);

} // namespace tarvel
