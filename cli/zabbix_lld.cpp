// Zabbix's discovery form of the port list: the "data" array every Zabbix version accepts.
#include "cli/zabbix_lld.h"

#include "cli/json_value.h"

namespace tarvel::cli {

std::string zabbixDiscoveryJson(const std::vector<PortDescription> &ports) {
    JsonValue data = JsonValue::array();
    for (const PortDescription &port : ports) {
        if (port.kind == PortDescription::Kind::None) continue;
        JsonValue entry = JsonValue::object();
        entry.set("{#PORT}", port.name);
        entry.set("{#BYID}", port.byIdName.empty() ? "" : "/dev/serial/by-id/" + port.byIdName);
        entry.set("{#DEVICE}", port.device);
        data.push(std::move(entry));
    }
    JsonValue discovery = JsonValue::object();
    discovery.set("data", std::move(data));
    return discovery.dump();
}

} // namespace tarvel::cli
