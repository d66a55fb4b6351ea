// The settings file on Linux: the window's registry key as a per-user INI file. The file itself is
// read and written only through platform/file_io.h, so a pipe, device or folder at its name is
// never opened, and replaced only when it is a regular file (or missing).
#include "settings/stored_settings.h"

#include "platform/file_io.h"
#include "settings/settings_ini.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarvel::settings {
namespace {

// A settings file is a few lines; anything this big is not one.
constexpr std::size_t kSettingsFileLimit = 1024 * 1024;

std::string homeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home) return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::string named(const std::string &path) {
    return "«" + path + "»";
}

std::string reasonText(const platform::FileError &error) {
    if (error.kind == platform::FileError::Kind::TooBig)
        return "файл больше 1 МиБ, это не файл настроек.";
    return platform::fileErrorReason(error);
}

// The file's bytes; no file there, not even a folder for it, is the first start: empty, and no
// fault.
platform::ReadResult readSettingsFile(const std::string &path) {
    platform::ReadResult read = platform::readRegularFile(path, kSettingsFileLimit);
    if (platform::isMissingFile(read.error)) return {};
    return read;
}

std::string storeFailure(const std::string &path, const std::string &reason) {
    std::string text = "Не удалось сохранить настройки в файл " + named(path) + ".";
    if (!reason.empty()) text += "\n" + reason;
    return text;
}

} // namespace

std::string storedSettingsPath() {
    const char *base = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored.
    const std::string folder =
        base && base[0] == '/' ? std::string(base) : homeFolder() + "/.config";
    return folder + "/Print_Tarvel.conf";
}

std::string storedValuePlace(const std::string &group, const std::string &key) {
    return "[" + group + "] " + key + " в файле настроек " + storedSettingsPath();
}

StoredSettings loadStoredSettings() {
    const std::string path = storedSettingsPath();
    const platform::ReadResult file = readSettingsFile(path);
    StoredSettings stored = settingsFromIni(file.error ? std::string() : file.bytes);
    if (file.error) stored.problem = reasonText(file.error);
    stored.source = path;
    return stored;
}

void ensureSettingsExist() {
    const std::filesystem::path path = storedSettingsPath();
    std::error_code ignored;
    // Anything at the name, even a dangling link, is left to the reads and the store.
    if (std::filesystem::symlink_status(path, ignored).type() !=
        std::filesystem::file_type::not_found)
        return;
    std::filesystem::create_directories(path.parent_path(), ignored);
    platform::replaceFile(path, {});
}

std::optional<std::string> storeSettings(const std::string &port, const std::string &speed) {
    const std::string path = storedSettingsPath();
    // The store keeps the rest of the file ([Password], [Ports]): a file that cannot be read
    // is not replaced, whatever it is.
    const platform::ReadResult file = readSettingsFile(path);
    if (file.error) return storeFailure(path, reasonText(file.error));
    const std::optional<std::string> bytes = iniWithPortAndSpeed(file.bytes, port, speed);
    if (!bytes)
        return storeFailure(path, "не удалось подготовить копию настроек в папке " +
                                      named(iniCopyFolder()) + ".");
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    if (const platform::FileError error = platform::replaceFile(path, *bytes))
        return storeFailure(path, reasonText(error));
    return std::nullopt;
}

} // namespace tarvel::settings
