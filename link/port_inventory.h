// What each port name of the port list stands for on this machine right now: the device it resolves
// to and what kind of device that is. The port box's tooltips and `tarvel-cli ports` show it.
#pragma once

#include <string>
#include <vector>

#include "link/port_names.h"

namespace tarvel {

struct PortDescription {
    enum class Kind {
        None,        // the name resolves to no device
        BuiltInUart, // /dev/ttyS* with hardware behind it
        UsbAdapter,  // /dev/ttyUSB*, /dev/ttyACM*; byIdName names it when udev does
        Other,       // a path, a port-folder entry, a mapping to anything else
    };
    std::string name; // "COM1"
    Kind kind = Kind::None;
    std::string device;       // the device path it resolves to; empty for None (also when a
                              // mapping names a device that is not there now)
    std::string byIdName;     // the /dev/serial/by-id entry's name for a USB adapter, if any; on
                              // Windows the system's device ("\Device\Serial0")
    std::string friendlyName; // Windows: the device as Device Manager names it, if it does
};

// The description of one name, resolved afresh from the context.
PortDescription describePort(const std::string &name, const PortNameContext &context);
// The port list's names (kPortChoices) in order, then the serial ports the system names beyond
// them (systemPortNames), in the order of their numbers.
std::vector<PortDescription> describePorts(const PortNameContext &context);
// The names the system itself gives its serial ports: on Windows the registry's list of serial
// devices (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: COM10 and above, com0com's CNCA0…); none on
// Linux, where COMn counts the machine's devices.
std::vector<std::string> systemPortNames();
// One line for the operator (UTF-8): "/dev/ttyS0 — встроенный UART",
// "/dev/ttyUSB0 — USB-адаптер usb-FTDI_…" (no name after it when udev gives none),
// "/tmp/ports/COM2 — другое устройство" or "нет устройства".
std::string portDescriptionText(const PortDescription &description);
// The port box's tooltip for one name: the device it resolves to and what it is, or why a
// connect would refuse it, in the words the connect uses ("не последовательный порт",
// "нет устройства", "нет доступа: группа dialout").
std::string portStateText(const PortDescription &port, const PortNameContext &context);

} // namespace tarvel
