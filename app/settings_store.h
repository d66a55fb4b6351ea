// The per-user settings file as the window reads them: the remembered port and speed, the
// default password and the operator's own port names (settings/stored_settings.h, in QStrings).
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <string>

class SettingsStore {
public:
    // $XDG_CONFIG_HOME/Print_Tarvel.conf, or ~/.config/Print_Tarvel.conf.
    static QString filePath();

    // Creates the file (empty) when nothing is at its name, as the first start leaves it behind.
    static void ensureExists();
    // Why the file cannot be read (a pipe, device or folder, no permission), for the operator;
    // nothing when it is a readable regular file or missing. An unreadable file reads as empty.
    static std::optional<QString> readProblem();
    static std::optional<QString> port();
    static std::optional<QString> speed();
    // The password the password field shows at start.
    static QString defaultPassword();
    // The [Ports] group: the operator's names for devices, e.g. COM3=/dev/serial/by-id/...
    static std::map<std::string, std::string> portMapping();
    // [Net] timeout_ms: a network port's input time-out in milliseconds; 0 when not set or
    // not a whole number from 1 to 60000.
    static int networkTimeoutMs();

    // Writes port and speed, keeping the rest of the file; only a regular file (or none) is
    // replaced. On failure returns the reason for the operator.
    static std::optional<QString> store(const QString &port, const QString &speed);
};
