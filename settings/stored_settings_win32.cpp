// The settings on Windows: the registry of the current user, key Print_Tarvel, where the port
// and speed live (Port\prt, Skor\skt), with Password\default, the Ports mapping and Net\timeout_ms
// beside them. Without Qt; the texts are UTF-16 there and UTF-8 here.
#include "settings/stored_settings.h"

#include <windows.h>

#include "platform/win32_text.h"

#include <vector>

namespace tarvel::settings {
namespace {

constexpr const wchar_t *kRoot = L"Print_Tarvel";

class Key {
public:
    // Opens the key for reading; with `create`, also creates it and opens it for writing.
    Key(const std::wstring &path, bool create) {
        const LSTATUS status =
            create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                                     KEY_READ | KEY_WRITE, nullptr, &key_, nullptr)
                   : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key_);
        status_ = status;
        if (status != ERROR_SUCCESS) key_ = nullptr;
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    LSTATUS status() const { return status_; }

private:
    HKEY key_ = nullptr;
    LSTATUS status_ = ERROR_SUCCESS;
};

std::wstring subkeyPath(const wchar_t *subkey) {
    return std::wstring(kRoot) + L"\\" + subkey;
}

// A text value (REG_SZ or REG_EXPAND_SZ, taken as stored); nothing for any other type.
std::optional<std::string> textValue(HKEY key, const wchar_t *name) {
    if (!key) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size > 64 * 1024)
        return std::nullopt;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()),
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(buffer.data(), size / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return platform::utf8FromWide(text);
}

std::optional<std::string> textValue(const wchar_t *subkey, const wchar_t *name) {
    Key key(subkeyPath(subkey), false);
    return textValue(key.get(), name);
}

std::map<std::string, std::string> portMapping() {
    std::map<std::string, std::string> mapping;
    Key ports(subkeyPath(L"Ports"), false);
    if (!ports.get()) return mapping;
    // A value name may be up to 16 383 characters; the scan ends only with the values.
    std::vector<wchar_t> name(16384);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS status = RegEnumValueW(ports.get(), index, name.data(), &length, nullptr,
                                             nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        if (auto value = textValue(ports.get(), name.data()))
            mapping[platform::utf8FromWide(std::wstring_view(name.data(), length))] = *value;
    }
    return mapping;
}

// Writes one text value, creating its subkey; the system's words when that fails.
std::optional<std::string> storeText(const wchar_t *subkey, const wchar_t *name,
                                     const std::string &text) {
    Key key(subkeyPath(subkey), true);
    LSTATUS status = key.status();
    if (key.get()) {
        const std::wstring wide = platform::wideFromUtf8(text);
        status =
            RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE *>(wide.c_str()),
                           static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    }
    if (status == ERROR_SUCCESS) return std::nullopt;
    return platform::systemErrorText(static_cast<unsigned long>(status));
}

} // namespace

std::string storedSettingsPath() {
    return "HKEY_CURRENT_USER\\Print_Tarvel";
}

std::string storedValuePlace(const std::string &group, const std::string &key) {
    return "параметр " + key + " в разделе реестра " + storedSettingsPath() + "\\" + group;
}

StoredSettings loadStoredSettings() {
    StoredSettings stored;
    stored.port = textValue(L"Port", L"prt");
    stored.speed = textValue(L"Skor", L"skt");
    if (auto password = textValue(L"Password", L"default")) stored.password = *password;
    if (auto timeout = textValue(L"Net", L"timeout_ms"))
        stored.networkTimeoutMs = networkTimeoutFromText(*timeout);
    stored.portMapping = portMapping();
    stored.source = storedSettingsPath();
    return stored;
}

void ensureSettingsExist() {
    Key root(kRoot, true);
}

std::optional<std::string> storeSettings(const std::string &port, const std::string &speed) {
    std::optional<std::string> failure = storeText(L"Port", L"prt", port);
    if (!failure) failure = storeText(L"Skor", L"skt", speed);
    if (!failure) return std::nullopt;
    std::string text = "Не удалось сохранить настройки в реестр «" + storedSettingsPath() + "».";
    if (!failure->empty()) text += "\n" + *failure;
    return text;
}

} // namespace tarvel::settings
