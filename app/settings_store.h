// The per-user settings file: the remembered port and speed, the default password and the
// operator's own port names.
#pragma once

#include "link/port_names.h"

#include <QString>
#include <optional>

class SettingsStore {
public:
    // $XDG_CONFIG_HOME/Print_Tarvel.conf, or ~/.config/Print_Tarvel.conf.
    static QString filePath();

    // Creates the file (empty) when it is missing, as the first start leaves it behind.
    static void ensureExists();
    static std::optional<QString> port();
    static std::optional<QString> speed();
    // The password the password field shows at start.
    static QString defaultPassword();
    // The [Ports] group: the operator's names for devices, e.g. COM3=/dev/serial/by-id/...
    static std::map<std::string, std::string> portMapping();

    // Writes port and speed; on failure returns the reason for the operator.
    static std::optional<QString> store(const QString &port, const QString &speed);
};
