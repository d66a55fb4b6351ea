// The window's settings in the registry.
#include "win/registry_settings.h"

#include "operator/operator_texts.h"
#include "settings/stored_settings.h"

namespace tarvel::win {

// Forwards the presenter's settings calls to the shared settings functions and keeps no copy here:
// each getter makes its own loadStoredSettings call and picks one field, so two getters called in
// a row do not share one snapshot.
void RegistrySettings::ensureExists() {
    settings::ensureSettingsExist();
}

std::optional<std::string> RegistrySettings::readProblem() {
    const settings::StoredSettings stored = settings::loadStoredSettings();
    // An empty problem text means nothing to report. The other getters ignore this field, so a
    // caller learns of a problem only here.
    if (stored.problem.empty()) return std::nullopt;
    return settingsReadProblemText(SettingsStore::Registry, stored.source, stored.problem);
}

std::optional<std::string> RegistrySettings::port() {
    return settings::loadStoredSettings().port;
}

std::optional<std::string> RegistrySettings::speed() {
    return settings::loadStoredSettings().speed;
}

std::string RegistrySettings::defaultPassword() {
    return settings::loadStoredSettings().password;
}

std::map<std::string, std::string> RegistrySettings::portMapping() {
    return settings::loadStoredSettings().portMapping;
}

int RegistrySettings::networkTimeoutMs() {
    return settings::loadStoredSettings().networkTimeoutMs;
}

std::optional<std::string> RegistrySettings::store(const std::string &port,
                                                   const std::string &speed) {
    // Takes only the port and speed; this class offers no way to write the password, port mapping
    // or timeout. The callee's optional string is passed on unchanged.
    return settings::storeSettings(port, speed);
}

} // namespace tarvel::win
