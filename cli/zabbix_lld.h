// `ports --format zabbix-lld`: Zabbix low-level discovery data for the ports found, so one
// item prototype watches every register of a till without naming its port.
#pragma once

#include <string>
#include <vector>

#include "cli/run_result.h"

namespace tarvel::cli {

// {"data":[{"{#PORT}":"COM1","{#BYID}":"/dev/serial/by-id/usb-…","{#DEVICE}":"/dev/ttyUSB0"}]}
// for every name that stands for a device; {#BYID} is "" when udev gives no by-id name.
std::string zabbixDiscoveryJson(const std::vector<PortValues> &ports);

} // namespace tarvel::cli
