// What each port name stands for right now, read from the device and sysfs trees without
// opening any port (opening toggles its lines).
#include "link/port_inventory.h"

#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "link/device_check.h"

namespace fs = std::filesystem;

namespace tarvel {
namespace {

bool startsWith(const std::string &text, const char *prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The path with every link followed; the path itself when that fails.
fs::path followLinks(const fs::path &path) {
    std::error_code ec;
    fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

// The by-id name of an adapter: the path itself when it is a by-id entry, else the entry
// of the by-id folder that leads to the same device.
std::string byIdNameOf(const fs::path &device, const fs::path &target,
                       const PortNameContext &context) {
    if (device.parent_path().filename() == "by-id") return device.filename().string();
    std::string best;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(context.devRoot) / "serial" / "by-id", ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Several entries may lead to one device; the first by name is stable.
        if (followLinks(it->path()) == target && (best.empty() || name < best)) best = name;
    }
    return best;
}

std::string groupOf(gid_t gid) {
    if (const group *g = getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

} // namespace

PortDescription describePort(const std::string &name, const PortNameContext &context) {
    PortDescription description;
    description.name = name;
    ResolvedPort resolved = resolvePortName(name, context);
    if (!resolved.found) return description;

    const fs::path device(resolved.path);
    std::error_code ec;
    // A mapping may name an adapter that is not plugged in now.
    if (!fs::exists(device, ec)) return description;

    description.device = resolved.path;
    const fs::path target = followLinks(device);
    const std::string file = target.filename().string();
    if (startsWith(file, "ttyUSB") || startsWith(file, "ttyACM")) {
        description.kind = PortDescription::Kind::UsbAdapter;
        description.byIdName = byIdNameOf(device, target, context);
    } else if (startsWith(file, "ttyS")) {
        description.kind = PortDescription::Kind::BuiltInUart;
    } else {
        description.kind = PortDescription::Kind::Other;
    }
    return description;
}

std::string portDescriptionText(const PortDescription &description) {
    switch (description.kind) {
    case PortDescription::Kind::None:
        return "нет устройства";
    case PortDescription::Kind::BuiltInUart:
        return description.device + " — встроенный UART";
    case PortDescription::Kind::UsbAdapter:
        if (description.byIdName.empty()) return description.device + " — USB-адаптер";
        return description.device + " — USB-адаптер " + description.byIdName;
    case PortDescription::Kind::Other:
        break;
    }
    return description.device + " — другое устройство";
}

std::string portStateText(const PortDescription &port, const PortNameContext &context) {
    if (port.kind == PortDescription::Kind::None) return portDescriptionText(port);
    const std::string device = followLinks(port.device).string();
    // The built-in UARTs and the adapters are told by their names; anything else must prove to
    // be a serial line as the connect would check it.
    if (port.kind == PortDescription::Kind::Other) {
        const DeviceCheck check = checkSerialDevice(port.device, context.sysRoot);
        using Refusal = PortOpenFailure::Kind;
        if (check.refusal == Refusal::NoSuchPort) return device + " — нет устройства";
        if (check.refusal != Refusal::None) return device + " — не последовательный порт";
    }
    if (access(port.device.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
        struct stat node {};
        const std::string group =
            stat(port.device.c_str(), &node) == 0 ? groupOf(node.st_gid) : std::string("?");
        return device + " — нет доступа: группа " + group;
    }
    if (port.kind == PortDescription::Kind::Other) return device + " — последовательный порт";
    PortDescription shown = port;
    shown.device = device;
    return portDescriptionText(shown);
}

// COMn counts the machine's devices here: the port list names them all.
std::vector<std::string> systemPortNames() {
    return {};
}

} // namespace tarvel
