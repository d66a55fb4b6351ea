// `ports`: what each name COM1…COM9 stands for here, and whether it opens now. Opening is the
// only sure test of "busy" and "permission denied", so each device found is opened and closed
// again, as the port search would.
#include "cli/commands.h"

#include "cli/exit_status.h"
#include "link/port_failure_text.h"
#include "link/port_inventory.h"

namespace tarvel::cli {
namespace {

const char *kindName(PortDescription::Kind kind) {
    switch (kind) {
    case PortDescription::Kind::None: return "none";
    case PortDescription::Kind::BuiltInUart: return "uart";
    case PortDescription::Kind::UsbAdapter: return "usb";
    case PortDescription::Kind::Other: return "other";
    }
    return "other";
}

} // namespace

CommandReport runPortsCommand(SerialPort &port, const PortNameContext &names) {
    CommandReport report;
    report.json.set("command", "ports");
    JsonValue entries = JsonValue::array();
    int openable = 0;
    for (const PortDescription &description : describePorts(names)) {
        JsonValue entry = JsonValue::object();
        entry.set("name", description.name);
        entry.set("kind", kindName(description.kind));
        entry.set("device", description.device.empty() ? JsonValue() : JsonValue(description.device));
        entry.set("byId", description.byIdName.empty() ? JsonValue() : JsonValue(description.byIdName));
        entry.set("description", portDescriptionText(description));
        std::string line = description.name + ": " + portDescriptionText(description);
        if (description.kind == PortDescription::Kind::None) {
            entry.set("opens", false);
            entry.set("reason", JsonValue());
        } else {
            port.setPortName(description.name);
            const bool opened = port.Connect();
            const std::string reason =
                opened ? std::string() : portFailureText(port.lastOpenFailure(), description.name, 0);
            port.Disconnect();
            entry.set("opens", opened);
            entry.set("reason", opened ? JsonValue() : JsonValue(reason));
            line += opened ? "; открывается" : "; не открывается: " + reason;
            if (opened) ++openable;
        }
        entries.push(std::move(entry));
        report.lines.push_back(line);
    }
    report.json.set("ports", std::move(entries));
    report.exitStatus = openable > 0 ? kExitOk : kExitNoLink;
    report.json.set("exitStatus", report.exitStatus);
    return report;
}

} // namespace tarvel::cli
