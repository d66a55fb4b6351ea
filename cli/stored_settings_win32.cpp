// The window's settings on Windows: the registry of the current user, key Print_Tarvel, where
// the port and speed live (Port\prt, Skor\skt); Password\default and the Ports mapping beside them.
// Read without Qt, only ever read.
#include "cli/stored_settings.h"

#include <windows.h>

#include "platform/win32_text.h"

#include <vector>

namespace tarvel::cli {
namespace {

constexpr const wchar_t *kRoot = L"Print_Tarvel";

class Key {
public:
    explicit Key(const std::wstring &path) {
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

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
    Key key(std::wstring(kRoot) + L"\\" + subkey);
    return textValue(key.get(), name);
}

} // namespace

std::string storedSettingsPath() {
    return "HKEY_CURRENT_USER\\Print_Tarvel";
}

StoredSettings loadStoredSettings() {
    StoredSettings settings;
    settings.port = textValue(L"Port", L"prt");
    settings.speed = textValue(L"Skor", L"skt");
    if (auto password = textValue(L"Password", L"default")) settings.password = *password;
    Key ports(std::wstring(kRoot) + L"\\Ports");
    if (ports.get()) {
        // A value name may be up to 16 383 characters; the scan ends only with the values.
        std::vector<wchar_t> name(16384);
        for (DWORD index = 0;; ++index) {
            DWORD length = static_cast<DWORD>(name.size());
            const LSTATUS status = RegEnumValueW(ports.get(), index, name.data(), &length, nullptr,
                                                 nullptr, nullptr, nullptr);
            if (status == ERROR_MORE_DATA) continue;
            if (status != ERROR_SUCCESS) break;
            if (auto value = textValue(ports.get(), name.data()))
                settings
                    .portMapping[platform::utf8FromWide(std::wstring_view(name.data(), length))] =
                    *value;
        }
    }
    settings.source = storedSettingsPath();
    return settings;
}

} // namespace tarvel::cli
