// Zabbix's discovery form of the port list: the "data" array every Zabbix version accepts.
#include "cli/zabbix_lld.h"

#include <nlohmann/json.hpp>

namespace tarvel::cli {

std::string zabbixDiscoveryJson(const std::vector<PortValues> &ports) {
    using Json = nlohmann::ordered_json;
    Json data = Json::array();
    for (const PortValues &port : ports) {
        if (!port.device) continue;
        std::string byId = port.byId.value_or("");
        if (!byId.empty() && byId.front() != '/') byId = "/dev/serial/by-id/" + byId;
        data.push_back(
            Json{{"{#PORT}", port.name}, {"{#BYID}", byId}, {"{#DEVICE}", *port.device}});
    }
    // A device name is bytes, not always UTF-8: a stray byte becomes U+FFFD rather than ending
    // the run, and Zabbix reads the rest.
    return Json{{"data", std::move(data)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace tarvel::cli
