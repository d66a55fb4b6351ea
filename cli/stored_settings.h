// What the window remembered: the port and speed of its last run, the default password and the
// operator's own port names. The terminal tool takes its defaults from here.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvel::cli {

struct StoredSettings {
    std::optional<std::string> port;                // [Port] prt
    std::optional<std::string> speed;               // [Skor] skt
    std::string password = "30";                    // [Password] default, "30" when absent
    std::map<std::string, std::string> portMapping; // [Ports]
    int networkTimeoutMs = 0; // [Net] timeout_ms; 0 when absent or not 1-60000
    std::string source;       // where they were read from, for messages
    std::string problem;      // why an existing file was not read (UTF-8); empty when it was
};

// The per-user settings: on Linux the file $XDG_CONFIG_HOME/Print_Tarvel.conf, or
// ~/.config/Print_Tarvel.conf; on Windows the registry key HKEY_CURRENT_USER\Print_Tarvel.
// A missing or unreadable store gives the window's defaults.
StoredSettings loadStoredSettings();
std::string storedSettingsPath();

// [Net] timeout_ms as a number of milliseconds: 1-60000, else 0 (not set).
int networkTimeoutFromText(const std::string &text);

#ifndef _WIN32
// The settings from the bytes of a settings file, read by QSettings as the window reads them.
StoredSettings settingsFromIni(std::string_view data);
#endif

} // namespace tarvel::cli
