// The presenter's settings over the shared settings reader, in UTF-8; the file's name decoded
// for the sentence that says it cannot be read. The window's start asks for four values; they
// come from one read of the file (each read parses a private copy). The port names and the
// network time-out are read afresh for each exchange, so an edit to them counts at once.
#include "app/settings_adapter.h"

#include "operator/operator_texts.h"

#include <QFile>
#include <QString>

const tarvel::settings::StoredSettings &SettingsFileSettings::startValues() {
    if (!start_) start_ = tarvel::settings::loadStoredSettings();
    return *start_;
}

void SettingsFileSettings::ensureExists() {
    tarvel::settings::ensureSettingsExist();
}

std::optional<std::string> SettingsFileSettings::readProblem() {
    const tarvel::settings::StoredSettings &stored = startValues();
    if (stored.problem.empty()) return std::nullopt;
    const QString path =
        QFile::decodeName(QByteArray::fromStdString(tarvel::settings::storedSettingsPath()));
    return tarvel::settingsReadProblemText(tarvel::SettingsStore::File, path.toStdString(),
                                           stored.problem);
}

std::optional<std::string> SettingsFileSettings::port() {
    return startValues().port;
}

std::optional<std::string> SettingsFileSettings::speed() {
    return startValues().speed;
}

std::string SettingsFileSettings::defaultPassword() {
    return startValues().password;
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
