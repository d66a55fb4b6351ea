// The window's settings file read without Qt. Only a regular file of sensible size is read, so a
// FIFO or a device put in its place never blocks the tool.
#include "cli/stored_settings.h"

#include <algorithm>

#include "cli/qsettings_ini.h"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/file_io.h"
#endif

namespace tarvel::cli {

#ifndef _WIN32
namespace {

constexpr std::size_t kSettingsFileLimit = 1024 * 1024;

std::string homeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home) return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

} // namespace

std::string storedSettingsPath() {
    const char *base = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is to be ignored, as the window ignores it.
    const std::string folder =
        base && base[0] == '/' ? std::string(base) : homeFolder() + "/.config";
    return folder + "/Print_Tarvel.conf";
}
#endif

int networkTimeoutFromText(const std::string &text) {
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int ms = std::stoi(text);
    return ms >= 1 && ms <= 60000 ? ms : 0;
}

StoredSettings settingsFromIni(std::string_view data) {
    StoredSettings settings;
    const std::map<std::string, std::string> values = parseQSettingsIni(data);
    if (auto it = values.find("Port/prt"); it != values.end()) settings.port = it->second;
    if (auto it = values.find("Skor/skt"); it != values.end()) settings.speed = it->second;
    if (auto it = values.find("Password/default"); it != values.end())
        settings.password = it->second;
    if (auto it = values.find("Net/timeout_ms"); it != values.end())
        settings.networkTimeoutMs = networkTimeoutFromText(it->second);
    for (const auto &[key, value] : values)
        if (key.starts_with("Ports/") && key.find('/', 6) == std::string::npos)
            settings.portMapping[key.substr(6)] = value;
    return settings;
}

#ifndef _WIN32
StoredSettings loadStoredSettings() {
    const std::string path = storedSettingsPath();
    const platform::ReadResult file = platform::readRegularFile(path, kSettingsFileLimit);
    StoredSettings settings = settingsFromIni(file.error ? std::string() : file.bytes);
    // No file at all is the first start, no fault; any other failure leaves the defaults too,
    // but is said.
    const bool missing = file.error.kind == platform::FileError::Kind::System &&
                         (file.error.code.value() == ENOENT || file.error.code.value() == ENOTDIR);
    if (file.error && !missing)
        settings.problem = "файл настроек «" + path + "» не прочитан: " +
                           platform::fileErrorReason(file.error);
    settings.source = path;
    return settings;
}
#endif

} // namespace tarvel::cli
