// The presenter's settings over the shared settings reader, in UTF-8; the file's name decoded
// for the sentence that says it cannot be read.
#include "app/settings_adapter.h"

#include "operator/operator_texts.h"
#include "settings/stored_settings.h"

#include <QFile>
#include <QString>

void SettingsFileSettings::ensureExists() {
    tarvel::settings::ensureSettingsExist();
}

std::optional<std::string> SettingsFileSettings::readProblem() {
    const tarvel::settings::StoredSettings stored = tarvel::settings::loadStoredSettings();
    if (stored.problem.empty()) return std::nullopt;
    const QString path =
        QFile::decodeName(QByteArray::fromStdString(tarvel::settings::storedSettingsPath()));
    return tarvel::settingsReadProblemText(tarvel::SettingsStore::File, path.toStdString(),
                                           stored.problem);
}

std::optional<std::string> SettingsFileSettings::port() {
    return tarvel::settings::loadStoredSettings().port;
}

std::optional<std::string> SettingsFileSettings::speed() {
    return tarvel::settings::loadStoredSettings().speed;
}

std::string SettingsFileSettings::defaultPassword() {
    return tarvel::settings::loadStoredSettings().password;
}

std::map<std::string, std::string> SettingsFileSettings::portMapping() {
    return tarvel::settings::loadStoredSettings().portMapping;
}

int SettingsFileSettings::networkTimeoutMs() {
    return tarvel::settings::loadStoredSettings().networkTimeoutMs;
}

std::optional<std::string> SettingsFileSettings::store(const std::string &port,
                                                       const std::string &speed) {
    return tarvel::settings::storeSettings(port, speed);
}
