// The window's side of the stored settings: the shared reader's values as QStrings, and the
// window's sentence when the file cannot be read.
#include "app/settings_store.h"

#include "settings/stored_settings.h"

#include <QFile>

namespace {

// Keeps "not set" apart from "set but empty": no value stays no value, while an empty string
// becomes an empty QString inside the optional.
std::optional<QString> text(const std::optional<std::string> &value) {
    if (!value) return std::nullopt;
    return QString::fromStdString(*value);
}

} // namespace

QString SettingsStore::filePath() {
    // The path is bytes in the system's file name encoding, so it goes through decodeName and not
    // fromStdString, which expects UTF-8.
    return QFile::decodeName(QByteArray::fromStdString(tarvel::settings::storedSettingsPath()));
}

void SettingsStore::ensureExists() {
    tarvel::settings::ensureSettingsExist();
}

std::optional<QString> SettingsStore::readProblem() {
    const tarvel::settings::StoredSettings stored = tarvel::settings::loadStoredSettings();
    if (stored.problem.empty()) return std::nullopt;
    // Both values go into one arg() call, which fills the markers in a single pass: a "%2" inside
    // the path stays as it is.
    return QStringLiteral("Не удалось прочитать настройки из файла «%1»: %2\n"
                          "Порт и скорость взяты по умолчанию.")
        .arg(filePath(), QString::fromStdString(stored.problem));
}

std::optional<QString> SettingsStore::port() {
    // Every getter loads the settings again, so port() followed by speed() may see two states of
    // an edited file.
    return text(tarvel::settings::loadStoredSettings().port);
}

std::optional<QString> SettingsStore::speed() {
    return text(tarvel::settings::loadStoredSettings().speed);
}

QString SettingsStore::defaultPassword() {
    return QString::fromStdString(tarvel::settings::loadStoredSettings().password);
}

std::map<std::string, std::string> SettingsStore::portMapping() {
    return tarvel::settings::loadStoredSettings().portMapping;
}

int SettingsStore::networkTimeoutMs() {
    return tarvel::settings::loadStoredSettings().networkTimeoutMs;
}

std::optional<QString> SettingsStore::store(const QString &port, const QString &speed) {
    // The optional carries a failure reason here, so an empty result means success.
    return text(tarvel::settings::storeSettings(port.toStdString(), speed.toStdString()));
}
