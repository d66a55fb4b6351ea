// Each setting as SettingsStore reads or writes it, in UTF-8.
#include "app/settings_adapter.h"

#include "app/settings_store.h"

namespace {

std::optional<std::string> utf8(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    return text->toStdString();
}

} // namespace

void SettingsFileSettings::ensureExists() {
    SettingsStore::ensureExists();
}

std::optional<std::string> SettingsFileSettings::readProblem() {
    return utf8(SettingsStore::readProblem());
}

std::optional<std::string> SettingsFileSettings::port() {
    return utf8(SettingsStore::port());
}

std::optional<std::string> SettingsFileSettings::speed() {
    return utf8(SettingsStore::speed());
}

std::string SettingsFileSettings::defaultPassword() {
    return SettingsStore::defaultPassword().toStdString();
}

std::map<std::string, std::string> SettingsFileSettings::portMapping() {
    return SettingsStore::portMapping();
}

int SettingsFileSettings::networkTimeoutMs() {
    return SettingsStore::networkTimeoutMs();
}

std::optional<std::string> SettingsFileSettings::store(const std::string &port,
                                                       const std::string &speed) {
    return utf8(SettingsStore::store(QString::fromStdString(port), QString::fromStdString(speed)));
}
