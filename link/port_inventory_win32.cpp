// What each port name of the port list stands for on Windows: the system's own device behind
// the DOS name, as QueryDosDevice tells it, found without opening any port (opening toggles its
// lines).
#include "link/port_inventory.h"

#include <windows.h>

#include "platform/win32_text.h"

namespace tarvel {
namespace {

// The system's device for a DOS name such as COM3 ("\Device\Serial2"); empty when none.
std::string systemDevice(const std::string &dosName) {
    if (dosName.empty() || dosName.size() > 200 ||
        dosName.find_first_of("\\/:") != std::string::npos)
        return {};
    std::wstring wide(dosName.begin(), dosName.end());
    wchar_t target[1024] = {};
    if (QueryDosDeviceW(wide.c_str(), target, 1024) == 0) return {};
    return platform::utf8FromWide(target);
}

} // namespace

PortDescription describePort(const std::string &name, const PortNameContext &context) {
    PortDescription description;
    description.name = name;
    const ResolvedPort resolved = resolvePortName(name, context);
    if (!resolved.found) return description;
    // \\.\COM3 names the DOS device COM3; a path of any other form is taken as it is.
    const std::string prefix = "\\\\.\\";
    const bool dosDevice = resolved.path.rfind(prefix, 0) == 0;
    const std::string device = dosDevice ? systemDevice(resolved.path.substr(prefix.size())) : "";
    if (dosDevice && device.empty()) return description;
    description.kind = PortDescription::Kind::Other;
    description.device = resolved.path;
    description.byIdName = device;
    return description;
}

std::string portDescriptionText(const PortDescription &description) {
    if (description.kind == PortDescription::Kind::None) return "нет устройства";
    if (description.byIdName.empty()) return description.device + " — другое устройство";
    return description.device + " — последовательный порт " + description.byIdName;
}

std::string portStateText(const PortDescription &port, const PortNameContext &) {
    return portDescriptionText(port);
}

} // namespace tarvel
