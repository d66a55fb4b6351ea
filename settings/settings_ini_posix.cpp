// QSettings's INI dialect (QtCore only) over a private copy of the settings file's bytes:
// QSettings reads and writes files only, and the real file is opened only by platform/file_io.h,
// so a pipe, device or folder in its place is never opened.
#include "settings/settings_ini.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryFile>

#include <memory>

namespace tarvel::settings {
namespace {

// Runs settings bytes through QSettings by way of a temporary file, in both directions. Reading
// and writing each build their own copy and give up early when the bytes did not fully reach it:
// the reader then returns default settings, the writer returns nothing. Lookups keep an absent key
// apart from an empty value. The writer sets its two keys and takes the whole file back after a
// sync, so the other settings come along.
class SettingsCopy {
public:
    explicit SettingsCopy(std::string_view bytes)
        : file_(QDir::tempPath() + QStringLiteral("/tarvel-settings-XXXXXX.conf")) {
        if (file_.open()) {
            const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
            // A partial write counts as failure: otherwise a shortened copy would be parsed, and
            // storing from it would drop the settings past the cut.
            written_ = file_.write(data) == data.size() && file_.flush();
            file_.close();
        }
        settings_ = std::make_unique<QSettings>(file_.fileName(), QSettings::IniFormat);
    }
    bool usable() const { return written_; }
    QSettings &settings() { return *settings_; }
    // The copy's bytes after the settings were written to it.
    std::optional<std::string> bytesAfterSync() {
        // setValue() may leave changes in memory only; without this sync the read below could
        // return the old bytes.
        settings_->sync();
        if (settings_->status() != QSettings::NoError) return std::nullopt;
        QFile copy(file_.fileName());
        if (!copy.open(QIODevice::ReadOnly)) return std::nullopt;
        return copy.readAll().toStdString();
    }

private:
    // Declared before settings_ so that it is destroyed after it: QSettings may still write to the
    // file in its destructor.
    QTemporaryFile file_;
    bool written_ = false;
    std::unique_ptr<QSettings> settings_;
};

std::optional<std::string> textValue(const QSettings &settings, const QString &key) {
    if (!settings.contains(key)) return std::nullopt;
    return settings.value(key).toString().toStdString();
}

} // namespace

StoredSettings settingsFromIni(std::string_view bytes) {
    StoredSettings stored;
    SettingsCopy copy(bytes);
    if (!copy.usable()) return stored;
    QSettings &ini = copy.settings();
    stored.port = textValue(ini, QStringLiteral("Port/prt"));
    stored.speed = textValue(ini, QStringLiteral("Skor/skt"));
    if (auto password = textValue(ini, QStringLiteral("Password/default")))
        stored.password = *password;
    if (auto timeout = textValue(ini, QStringLiteral("Net/timeout_ms")))
        stored.networkTimeoutMs = networkTimeoutFromText(*timeout);
    // Comes after the other lookups because the group prefixes every later key: "Port/prt" would
    // now mean "Ports/Port/prt".
    ini.beginGroup(QStringLiteral("Ports"));
    for (const QString &name : ini.childKeys())
        stored.portMapping[name.toStdString()] = ini.value(name).toString().toStdString();
    return stored;
}

std::optional<std::string> iniWithPortAndSpeed(std::string_view bytes, const std::string &port,
                                               const std::string &speed) {
    SettingsCopy copy(bytes);
    if (!copy.usable()) return std::nullopt;
    copy.settings().setValue(QStringLiteral("Port/prt"), QString::fromStdString(port));
    copy.settings().setValue(QStringLiteral("Skor/skt"), QString::fromStdString(speed));
    return copy.bytesAfterSync();
}

std::string iniCopyFolder() {
    return QFile::encodeName(QDir::tempPath()).toStdString();
}

} // namespace tarvel::settings
