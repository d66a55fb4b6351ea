// What each port name stands for on Windows, found without opening any port (opening toggles
// its lines): the registry's list of serial devices (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, which
// the port drivers keep: COM10 and above too), the name Device Manager gives the device
// (SetupAPI's friendly name of the Ports class), and QueryDosDevice for a name neither knows.
#include "link/port_inventory.h"

#include <windows.h>

#include <setupapi.h>

#include <cwctype>
#include <map>
#include <vector>

#include "link/com_name.h"
#include "platform/win32_text.h"

namespace tarvel {
namespace {

// A port the system lists: its device and the name Device Manager shows.
struct SystemPort {
    std::string device;       // "\Device\Serial0", "\Device\VCP0"
    std::string friendlyName; // "USB-SERIAL CH340 (COM10)"; empty when none
};

std::string upper(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A text value of `key`, at most 32 KiB; empty when it is none.
std::wstring textValue(HKEY key, const wchar_t *name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > 32 * 1024)
        return {};
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()),
                         &size) != ERROR_SUCCESS)
        return {};
    return buffer.data();
}

// The registry's serial devices, by DOS name in capitals ("COM10" -> "\Device\Serial9").
std::map<std::string, SystemPort> serialComm() {
    std::map<std::string, SystemPort> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return ports;
    std::vector<wchar_t> name(16384);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS status =
            RegEnumValueW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        const std::wstring dosName = textValue(key, name.data());
        if (dosName.empty()) continue;
        ports[upper(platform::utf8FromWide(dosName))].device =
            platform::utf8FromWide(std::wstring_view(name.data(), length));
    }
    RegCloseKey(key);
    return ports;
}

// The Ports class ({4d36e978-e325-11ce-bfc1-08002be10318}): its devices' port names and friendly
// names, by DOS name in capitals.
std::map<std::string, std::string> friendlyNames() {
    static const GUID kPortsClass = {
        0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
    std::map<std::string, std::string> names;
    HDEVINFO devices = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return names;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        const std::wstring portName = textValue(key, L"PortName");
        RegCloseKey(key);
        if (portName.empty()) continue;
        wchar_t friendly[512] = {};
        DWORD type = 0;
        if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, &type,
                                               reinterpret_cast<BYTE *>(friendly),
                                               sizeof friendly - sizeof(wchar_t), nullptr) ||
            type != REG_SZ)
            continue;
        names[upper(platform::utf8FromWide(portName))] = platform::utf8FromWide(friendly);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return names;
}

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

// What kind of device the system's names tell: the standard driver's "\Device\Serial…" is a
// port on the board (or one a virtual machine gives), a name with USB in it an adapter.
PortDescription::Kind kindOf(const SystemPort &port) {
    if (port.device.rfind("\\Device\\Serial", 0) == 0) return PortDescription::Kind::BuiltInUart;
    if (upper(port.device).find("USB") != std::string::npos ||
        upper(port.friendlyName).find("USB") != std::string::npos)
        return PortDescription::Kind::UsbAdapter;
    return PortDescription::Kind::Other;
}

} // namespace

std::vector<std::string> systemPortNames() {
    std::vector<std::string> names;
    for (const auto &[name, port] : serialComm())
        names.push_back(name);
    return names;
}

PortDescription describePort(const std::string &name, const PortNameContext &context) {
    PortDescription description;
    description.name = name;
    const ResolvedPort resolved = resolvePortName(name, context);
    if (!resolved.found) return description;
    // \\.\COM3 names the DOS device COM3; a path of any other form is taken as it is.
    const std::string prefix = "\\\\.\\";
    if (resolved.path.rfind(prefix, 0) != 0) {
        description.kind = PortDescription::Kind::Other;
        description.device = resolved.path;
        return description;
    }
    const std::string dosName = upper(resolved.path.substr(prefix.size()));
    SystemPort port;
    const std::map<std::string, SystemPort> listed = serialComm();
    if (auto it = listed.find(dosName); it != listed.end()) port = it->second;
    if (port.device.empty()) port.device = systemDevice(dosName);
    if (port.device.empty()) return description;
    const std::map<std::string, std::string> friendly = friendlyNames();
    if (auto it = friendly.find(dosName); it != friendly.end()) port.friendlyName = it->second;
    description.kind = kindOf(port);
    description.device = resolved.path;
    description.byIdName = port.device;
    description.friendlyName = port.friendlyName;
    return description;
}

std::string portDescriptionText(const PortDescription &description) {
    if (description.kind == PortDescription::Kind::None) return "нет устройства";
    if (!description.friendlyName.empty())
        return description.device + " — " + description.friendlyName +
               (description.byIdName.empty() ? "" : ", " + description.byIdName);
    if (description.byIdName.empty()) return description.device + " — другое устройство";
    return description.device + " — последовательный порт " + description.byIdName;
}

std::string portStateText(const PortDescription &port, const PortNameContext &) {
    return portDescriptionText(port);
}

} // namespace tarvel
