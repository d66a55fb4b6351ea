// `ports`: what each name COM1…COM9 stands for here, found from the system's device lists
// without opening anything (opening raises DTR and RTS, which resets some boards and scales).
// With --probe each device found is opened and closed again, the only sure test of "busy" and
// "permission denied".
#include "cli/commands.h"

#include "link/port_failure_text.h"
#include "link/port_inventory.h"

namespace tarvel::cli {
namespace {

const char *kindName(PortDescription::Kind kind) {
    switch (kind) {
    case PortDescription::Kind::None:
        return "none";
    case PortDescription::Kind::BuiltInUart:
        return "uart";
    case PortDescription::Kind::UsbAdapter:
        return "usb";
    case PortDescription::Kind::Other:
        return "other";
    }
    // The switch has no default, so only a value outside the four enumerators gets here; without
    // this return the function would run off its end.
    return "other";
}

// Makes an empty text no value at all, so a port without a device path or by-id name has none
// rather than an empty one.
std::optional<std::string> unlessEmpty(const std::string &text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

} // namespace

RunResult runPortsCommand(SerialPort &port, const PortNameContext &names, bool probe) {
    RunResult result;
    result.command = Command::Ports;
    // Set even when probe is false: writeMonitoringResult looks only at whether it has a value, to
    // tell a run that made a list from a refused one.
    result.probed = probe;
    int found = 0;
    int openable = 0;
    Cause firstFailure = Cause::None;
    std::string firstReason;
    for (const PortDescription &description : describePorts(names)) {
        PortValues values;
        values.name = description.name;
        values.kind = kindName(description.kind);
        values.device = unlessEmpty(description.device);
        values.byId = unlessEmpty(description.byIdName);
        values.description = portDescriptionText(description);
        std::string line = description.name + ": " + values.description;
        const bool present = description.kind != PortDescription::Kind::None;
        if (present) ++found;
        if (probe && present) {
            port.setPortName(description.name);
            const bool opened = port.Connect();
            // Copied before Disconnect(), so the cause and reason below do not depend on what the
            // port keeps after closing.
            const PortOpenFailure failure = opened ? PortOpenFailure{} : port.lastOpenFailure();
            port.Disconnect();
            values.opens = opened;
            if (opened) {
                ++openable;
                line += "; открывается";
            } else {
                values.failure = openFailureCause(failure);
                values.reason = portFailureText(failure, description.name, 0);
                line += "; не открывается: " + *values.reason;
                // Cause::None doubles as "no failure yet", so the first port that fails gives the
                // reason for the whole run, used only if none opens: with three found and one
                // openable, the run still succeeds.
                if (firstFailure == Cause::None)
                    firstFailure = values.failure, firstReason = *values.reason;
            }
        } else if (probe) {
            // A name with no device is marked as not opening without being tried. Without a probe,
            // opens is left untouched.
            values.opens = false;
        }
        result.ports.push_back(std::move(values));
        result.lines.push_back(line);
    }
    // Tested first because openable is 0 here too, and firstReason would then be empty.
    if (found == 0)
        result.fail(Cause::PortMissing, "Последовательных портов на этом компьютере не найдено");
    else if (probe && openable == 0)
        result.fail(firstFailure, "Ни один порт не открывается: " + firstReason);
    // writeMonitoringResult prints messages, not message, so the failure text has to be in both.
    if (!result.message.empty()) result.messages.push_back(result.message);
    return result;
}

} // namespace tarvel::cli
