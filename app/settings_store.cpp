// The settings file in INI form: [Port] prt, [Skor] skt, [Password] default, [Ports].
#include "app/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

const QString kFactoryPassword = QStringLiteral("30");

std::optional<QString> textValue(const QString &key) {
    QSettings settings(SettingsStore::filePath(), QSettings::IniFormat);
    if (!settings.contains(key)) return std::nullopt;
    return settings.value(key).toString();
}

} // namespace

QString SettingsStore::filePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
    return base + "/Print_Tarvel.conf";
}

void SettingsStore::ensureExists() {
    const QString path = filePath();
    if (QFileInfo::exists(path)) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.close();
}

std::optional<QString> SettingsStore::port() { return textValue(QStringLiteral("Port/prt")); }

std::optional<QString> SettingsStore::speed() { return textValue(QStringLiteral("Skor/skt")); }

QString SettingsStore::defaultPassword() {
    return textValue(QStringLiteral("Password/default")).value_or(kFactoryPassword);
}

std::map<std::string, std::string> SettingsStore::portMapping() {
    QSettings settings(filePath(), QSettings::IniFormat);
    std::map<std::string, std::string> mapping;
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString &name : settings.childKeys())
        mapping[name.toStdString()] = settings.value(name).toString().toStdString();
    return mapping;
}

std::optional<QString> SettingsStore::store(const QString &port, const QString &speed) {
    const QString path = filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Port/prt"), port);
        settings.setValue(QStringLiteral("Skor/skt"), speed);
        settings.sync();
        if (settings.status() == QSettings::NoError) return std::nullopt;
    }
    // QSettings says only that it failed; a trial write tells why.
    QSaveFile trial(path);
    QString reason = trial.open(QIODevice::WriteOnly) ? QString() : trial.errorString();
    trial.cancelWriting();
    QString text = QStringLiteral("Не удалось сохранить настройки в файл «%1».").arg(path);
    if (!reason.isEmpty()) text += QStringLiteral("\n%1").arg(reason);
    return text;
}
