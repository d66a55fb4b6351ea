// The per-user settings: the port and speed the window remembered at its last close, the
// default password, the operator's own port names and the network ports' time-out. Both front
// ends read them here; the window also stores its port and speed here.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvel::settings {

// The password field's text when the settings name none: the register's factory password.
inline constexpr const char *kFactoryPassword = "30";

// Every text is UTF-8.
struct StoredSettings {
    std::optional<std::string> port;                // [Port] prt
    std::optional<std::string> speed;               // [Skor] skt
    std::string password = kFactoryPassword;        // [Password] default
    std::map<std::string, std::string> portMapping; // [Ports], e.g. COM3=/dev/serial/by-id/...
    int networkTimeoutMs = 0; // [Net] timeout_ms; 0 when absent or not 1-60000
    std::string source;       // where they were read from: storedSettingsPath()
    // Why an existing store was not read ("это канал, а не обычный файл."), ready to follow
    // "…: "; empty when it was read or is missing. An unread store gives the defaults.
    std::string problem;
};

// On Linux the file $XDG_CONFIG_HOME/Print_Tarvel.conf (a relative XDG_CONFIG_HOME is ignored),
// else ~/.config/Print_Tarvel.conf; on Windows the registry key HKEY_CURRENT_USER\Print_Tarvel.
std::string storedSettingsPath();

// Where one stored value is, for a message about it: "[Skor] skt в файле настроек ПУТЬ" on
// Linux, "параметр skt в разделе реестра HKEY_CURRENT_USER\Print_Tarvel\Skor" on Windows.
std::string storedValuePlace(const std::string &group, const std::string &key);

StoredSettings loadStoredSettings();

// Creates the store, empty, when nothing is at its name, as the first start leaves it behind.
void ensureSettingsExist();

// Stores the port and speed texts as they stand, keeping the rest of the store. A settings file
// that cannot be read is not replaced, whatever it is. On failure returns the operator's text.
std::optional<std::string> storeSettings(const std::string &port, const std::string &speed);

// [Net] timeout_ms as milliseconds: decimal digits only, 1-60000; anything else is 0 (not set).
int networkTimeoutFromText(const std::string &text);

} // namespace tarvel::settings
