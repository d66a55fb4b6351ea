// Port names on Windows are the system's own: COMn opens \\.\COMn (the only form that reaches
// COM10 and above), a typed \\.\… path opens as typed.
#include "link/port_names.h"

#include "link/com_name.h"

#include <windows.h>

#include <cctype>
#include <optional>

namespace tarvel {
namespace {

bool isPath(const std::string &name) {
    return name.find_first_of("\\/:") != std::string::npos;
}

// True when the system has a device under this DOS name (COM3, CNCA0, …).
bool systemKnows(const std::string &dosName) {
    wchar_t wide[64];
    if (dosName.size() >= 64) return false;
    for (std::size_t i = 0; i <= dosName.size(); ++i)
        wide[i] = static_cast<unsigned char>(dosName.c_str()[i]);
    wchar_t target[1024];
    return QueryDosDeviceW(wide, target, 1024) != 0;
}

} // namespace

// The port folder is a POSIX device-tree arrangement; Windows has its own names for ports.
PortNameContext portNameContextFromEnvironment() {
    return {};
}

// COM1…COM9 as far as the system knows them right now.
std::vector<std::string> realSerialDevices(const PortNameContext &) {
    std::vector<std::string> devices;
    for (int n = 1; n <= 9; ++n) {
        const std::string name = "COM" + std::to_string(n);
        if (systemKnows(name)) devices.push_back("\\\\.\\" + name);
    }
    return devices;
}

ResolvedPort resolvePortName(const std::string &name, const PortNameContext &context) {
    // A NUL would cut the name short at the system call and open another port.
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    if (name.rfind("\\\\", 0) == 0) return {true, name};
    if (auto it = context.mapping.find(name); it != context.mapping.end()) {
        if (it->second.empty() || it->second.find('\0') != std::string::npos) return {};
        return {true, it->second};
    }
    if (auto n = comNumber(name)) return {true, "\\\\.\\COM" + std::to_string(*n)};
    // A path is opened as typed; the port refuses whatever turns out to be no serial device.
    if (isPath(name)) return {true, name};
    return {true, "\\\\.\\" + name};
}

} // namespace tarvel
