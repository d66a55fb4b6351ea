// The window's settings file, read the way the window reads it: QSettings's INI dialect (QtCore
// only) over a private copy of the file's bytes. Only a regular file of sensible size is read, so
// a FIFO or a device put in its place never blocks the tool.
#include "cli/stored_settings.h"

#include "platform/file_io.h"

#include <QByteArray>
#include <QDir>
#include <QSettings>
#include <QString>
#include <QTemporaryFile>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tarvel::cli {
namespace {

constexpr std::size_t kSettingsFileLimit = 1024 * 1024;

std::string homeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home) return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::optional<std::string> textValue(const QSettings &settings, const QString &key) {
    if (!settings.contains(key)) return std::nullopt;
    return settings.value(key).toString().toStdString();
}

} // namespace

std::string storedSettingsPath() {
    const char *base = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored, as the window ignores it.
    const std::string folder =
        base && base[0] == '/' ? std::string(base) : homeFolder() + "/.config";
    return folder + "/Print_Tarvel.conf";
}

StoredSettings settingsFromIni(std::string_view data) {
    StoredSettings settings;
    // QSettings reads files only; the copy is the tool's own, in the temporary folder.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/tarvel-cli-settings-XXXXXX.conf"));
    if (!copy.open()) return settings;
    const QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
    const bool written = copy.write(bytes) == bytes.size() && copy.flush();
    copy.close();
    if (!written) return settings;

    QSettings ini(copy.fileName(), QSettings::IniFormat);
    settings.port = textValue(ini, QStringLiteral("Port/prt"));
    settings.speed = textValue(ini, QStringLiteral("Skor/skt"));
    if (auto password = textValue(ini, QStringLiteral("Password/default")))
        settings.password = *password;
    if (auto timeout = textValue(ini, QStringLiteral("Net/timeout_ms")))
        settings.networkTimeoutMs = networkTimeoutFromText(*timeout);
    ini.beginGroup(QStringLiteral("Ports"));
    for (const QString &name : ini.childKeys())
        settings.portMapping[name.toStdString()] = ini.value(name).toString().toStdString();
    return settings;
}

StoredSettings loadStoredSettings() {
    const std::string path = storedSettingsPath();
    const platform::ReadResult file = platform::readRegularFile(path, kSettingsFileLimit);
    StoredSettings settings = settingsFromIni(file.error ? std::string() : file.bytes);
    // No file at all is the first start, no fault; any other failure leaves the defaults too,
    // but is said.
    const bool missing = file.error.kind == platform::FileError::Kind::System &&
                         (file.error.code.value() == ENOENT || file.error.code.value() == ENOTDIR);
    if (file.error && !missing)
        settings.problem =
            "файл настроек «" + path + "» не прочитан: " + platform::fileErrorReason(file.error);
    settings.source = path;
    return settings;
}

} // namespace tarvel::cli
