// Port name resolution and the machine's real serial devices in COM order.
#include "link/port_names.h"

#include "link/com_name.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace tarvel {
namespace {

// Trailing number of a name like "ttyS12"; names without one sort last.
long trailingNumber(const std::string &name) {
    std::size_t i = name.size();
    while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])))
        --i;
    if (i == name.size()) return -1;
    return std::strtol(name.c_str() + i, nullptr, 10);
}

std::vector<std::string> entriesWithPrefix(const fs::path &dir, const std::string &prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) == 0 && trailingNumber(name) >= 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return trailingNumber(a) < trailingNumber(b);
    });
    return names;
}

// A built-in UART whose type is 0 has no hardware behind it. Read from sysfs, so the port
// itself is never opened (opening toggles its lines).
bool uartHasHardware(const PortNameContext &context, const std::string &name) {
    std::ifstream type(fs::path(context.sysRoot) / "class" / "tty" / name / "type");
    int value = 0;
    return type >> value && value != 0;
}

} // namespace

PortNameContext portNameContextFromEnvironment() {
    PortNameContext context;
    if (const char *dir = std::getenv("TARVEL_PORT_DIR")) context.portDir = dir;
    return context;
}

std::vector<std::string> realSerialDevices(const PortNameContext &context) {
    const fs::path dev(context.devRoot);
    std::vector<std::string> devices;
    for (const std::string &name : entriesWithPrefix(dev, "ttyS"))
        if (uartHasHardware(context, name)) devices.push_back((dev / name).string());

    // Adapters in the order of their stable by-id names; any the by-id folder misses follow.
    std::vector<std::pair<std::string, std::string>> byId; // by-id name, device path
    std::error_code ec;
    for (fs::directory_iterator it(dev / "serial" / "by-id", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code linkError;
        fs::path target = fs::canonical(it->path(), linkError);
        if (!linkError) byId.emplace_back(it->path().filename().string(), target.string());
    }
    std::sort(byId.begin(), byId.end());
    std::vector<std::string> adapters;
    for (const auto &[idName, target] : byId) {
        std::string name = fs::path(target).filename().string();
        bool isAdapter = name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0;
        std::string path = (dev / name).string();
        if (isAdapter && std::find(adapters.begin(), adapters.end(), path) == adapters.end())
            adapters.push_back(path);
    }
    for (const char *prefix : {"ttyUSB", "ttyACM"})
        for (const std::string &name : entriesWithPrefix(dev, prefix)) {
            std::string path = (dev / name).string();
            if (std::find(adapters.begin(), adapters.end(), path) == adapters.end())
                adapters.push_back(path);
        }
    devices.insert(devices.end(), adapters.begin(), adapters.end());
    return devices;
}

namespace {

// A NUL would cut the path short at the system call and open another device.
ResolvedPort found(const std::string &path) {
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    return {true, path};
}

} // namespace

ResolvedPort resolvePortName(const std::string &name, const PortNameContext &context) {
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    if (!context.portDir.empty()) {
        // Only the folder's entries exist: a path ("/dev/ttyS0", "sub/COM1", "../x"), "." and
        // ".." are no ports, so nothing outside the folder is ever reached.
        if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
        fs::path entry = fs::path(context.portDir) / name;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(entry, ec))) return {};
        return found(entry.string());
    }
    if (name.find('/') != std::string::npos) {
        ResolvedPort typed = found(name);
        typed.typed = typed.found;
        return typed;
    }
    if (auto it = context.mapping.find(name); it != context.mapping.end()) return found(it->second);
    if (auto n = comNumber(name)) {
        std::vector<std::string> devices = realSerialDevices(context);
        if (static_cast<std::size_t>(*n) <= devices.size()) return found(devices[*n - 1]);
    }
    return {};
}

} // namespace tarvel
