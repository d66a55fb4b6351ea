// Makes the port object for a name: the name's scheme picks the kind (tcp:// and rfc2217:// a
// port on a network serial server), any other name is a serial device. Each kind is one class
// and one row of the table in port_factory.cpp.
#pragma once

#include <memory>
#include <string>

#include "link/port_names.h"
#include "link/serial_port.h"

namespace tarvel {

// A closed port for `name`, set up with what `context` says about names and network ports; the
// caller sets its speed, timings and stop signal and connects it. Never nothing.
std::unique_ptr<SerialPort> makePort(const std::string &name, const PortNameContext &context);

} // namespace tarvel
