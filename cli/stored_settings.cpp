// The window's settings file read without Qt. Only a regular file of sensible size is read, so a
// FIFO or a device put in its place never blocks the tool.
#include "cli/stored_settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/qsettings_ini.h"

namespace tarvel::cli {
namespace {

constexpr off_t kSettingsFileLimit = 1024 * 1024;

std::string homeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home) return home;
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return {};
}

std::optional<std::string> readRegularFile(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> data;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kSettingsFileLimit) {
        std::string bytes;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fd, buffer, sizeof buffer)) > 0 &&
               bytes.size() <= static_cast<std::size_t>(kSettingsFileLimit))
            bytes.append(buffer, static_cast<std::size_t>(n));
        if (n == 0) data = std::move(bytes);
    }
    close(fd);
    return data;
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
    const std::map<std::string, std::string> values = parseQSettingsIni(data);
    if (auto it = values.find("Port/prt"); it != values.end()) settings.port = it->second;
    if (auto it = values.find("Skor/skt"); it != values.end()) settings.speed = it->second;
    if (auto it = values.find("Password/default"); it != values.end())
        settings.password = it->second;
    for (const auto &[key, value] : values)
        if (key.starts_with("Ports/") && key.find('/', 6) == std::string::npos)
            settings.portMapping[key.substr(6)] = value;
    return settings;
}

StoredSettings loadStoredSettings() {
    const std::string path = storedSettingsPath();
    StoredSettings settings = settingsFromIni(readRegularFile(path).value_or(std::string()));
    settings.source = path;
    return settings;
}

} // namespace tarvel::cli
