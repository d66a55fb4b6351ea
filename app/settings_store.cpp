// The settings file in INI form: [Port] prt, [Skor] skt, [Password] default, [Ports]. The file
// itself is read and written only through platform/file_io.h, so a pipe, device or folder in
// its place is never opened; QSettings parses and writes a private copy.
#include "app/settings_store.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>

namespace {

const QString kFactoryPassword = QStringLiteral("30");

// A settings file is a few lines; anything this big is not one.
constexpr std::size_t kSettingsLimit = 1024 * 1024;

std::filesystem::path nativePath(const QString &path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString named(const QString &path) {
    return QStringLiteral("«%1»").arg(path);
}

QString reasonText(const tarvel::platform::FileError &error) {
    if (error.kind == tarvel::platform::FileError::Kind::TooBig)
        return QStringLiteral("файл больше 1 МиБ, это не файл настроек.");
    return QString::fromStdString(tarvel::platform::fileErrorReason(error));
}

// The file's bytes; a missing file reads as empty and is no problem.
struct FileContents {
    tarvel::platform::FileError error;
    QByteArray bytes;
};

FileContents readSettingsFile() {
    tarvel::platform::ReadResult read =
        tarvel::platform::readRegularFile(nativePath(SettingsStore::filePath()), kSettingsLimit);
    // No file there, not even a folder for it: the first start, not a fault.
    if (read.error.kind == tarvel::platform::FileError::Kind::System &&
        (read.error.code.value() == ENOENT || read.error.code.value() == ENOTDIR))
        return {};
    return {read.error, QByteArray::fromStdString(read.bytes)};
}

// QSettings over a private copy of the settings file's bytes.
class SettingsCopy {
public:
    explicit SettingsCopy(const QByteArray &bytes)
        : file_(QDir::tempPath() + QStringLiteral("/tarvel-settings-XXXXXX.conf")) {
        if (file_.open()) {
            written_ = file_.write(bytes) == bytes.size() && file_.flush();
            file_.close();
        }
        settings_ = std::make_unique<QSettings>(file_.fileName(), QSettings::IniFormat);
    }
    bool usable() const { return written_; }
    QSettings &settings() { return *settings_; }
    // The copy's bytes after the settings were written to it.
    std::optional<QByteArray> bytesAfterSync() {
        settings_->sync();
        if (settings_->status() != QSettings::NoError) return std::nullopt;
        QFile copy(file_.fileName());
        if (!copy.open(QIODevice::ReadOnly)) return std::nullopt;
        return copy.readAll();
    }

private:
    QTemporaryFile file_;
    bool written_ = false;
    std::unique_ptr<QSettings> settings_;
};

std::optional<QString> textValue(const QString &key) {
    SettingsCopy copy(readSettingsFile().bytes);
    if (!copy.settings().contains(key)) return std::nullopt;
    return copy.settings().value(key).toString();
}

QString storeFailure(const QString &path, const QString &reason) {
    QString text = QStringLiteral("Не удалось сохранить настройки в файл %1.").arg(named(path));
    if (!reason.isEmpty()) text += QStringLiteral("\n%1").arg(reason);
    return text;
}

} // namespace

QString SettingsStore::filePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
    return base + "/Print_Tarvel.conf";
}

void SettingsStore::ensureExists() {
    const QString path = filePath();
    const QFileInfo info(path);
    // Anything at the name, even a dangling link, is left to the reads and the store.
    if (info.exists() || info.isSymLink()) return;
    QDir().mkpath(info.absolutePath());
    tarvel::platform::replaceFile(nativePath(path), {});
}

std::optional<QString> SettingsStore::readProblem() {
    const FileContents contents = readSettingsFile();
    if (!contents.error) return std::nullopt;
    return QStringLiteral("Не удалось прочитать настройки из файла %1: %2\n"
                          "Порт и скорость взяты по умолчанию.")
        .arg(named(filePath()), reasonText(contents.error));
}

std::optional<QString> SettingsStore::port() {
    return textValue(QStringLiteral("Port/prt"));
}

std::optional<QString> SettingsStore::speed() {
    return textValue(QStringLiteral("Skor/skt"));
}

QString SettingsStore::defaultPassword() {
    return textValue(QStringLiteral("Password/default")).value_or(kFactoryPassword);
}

std::map<std::string, std::string> SettingsStore::portMapping() {
    SettingsCopy copy(readSettingsFile().bytes);
    QSettings &settings = copy.settings();
    std::map<std::string, std::string> mapping;
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString &name : settings.childKeys())
        mapping[name.toStdString()] = settings.value(name).toString().toStdString();
    return mapping;
}

int SettingsStore::networkTimeoutMs() {
    SettingsCopy copy(readSettingsFile().bytes);
    bool number = false;
    const int ms =
        copy.settings().value(QStringLiteral("Net/timeout_ms")).toString().toInt(&number);
    return number && ms >= 1 && ms <= 60000 ? ms : 0;
}

std::optional<QString> SettingsStore::store(const QString &port, const QString &speed) {
    const QString path = filePath();
    // The store keeps the rest of the file ([Password], [Ports]): a file that cannot be read
    // is not replaced, whatever it is.
    const FileContents contents = readSettingsFile();
    if (contents.error) return storeFailure(path, reasonText(contents.error));

    SettingsCopy copy(contents.bytes);
    copy.settings().setValue(QStringLiteral("Port/prt"), port);
    copy.settings().setValue(QStringLiteral("Skor/skt"), speed);
    const std::optional<QByteArray> bytes =
        copy.usable() ? copy.bytesAfterSync() : std::optional<QByteArray>();
    if (!bytes)
        return storeFailure(path,
                            QStringLiteral("не удалось подготовить копию настроек в папке %1.")
                                .arg(named(QDir::tempPath())));

    QDir().mkpath(QFileInfo(path).absolutePath());
    if (const tarvel::platform::FileError error =
            tarvel::platform::replaceFile(nativePath(path), bytes->toStdString()))
        return storeFailure(path, reasonText(error));
    return std::nullopt;
}
