// The presenter's settings over the per-user settings (settings/stored_settings.h).
#pragma once

#include "operator/operator_settings.h"
#include "settings/stored_settings.h"

#include <optional>

class SettingsFileSettings : public tarvel::OperatorSettings {
public:
    void ensureExists() override;
    std::optional<std::string> readProblem() override;
    std::optional<std::string> port() override;
    std::optional<std::string> speed() override;
    std::string defaultPassword() override;
    std::map<std::string, std::string> portMapping() override;
    int networkTimeoutMs() override;
    std::optional<std::string> store(const std::string &port, const std::string &speed) override;

private:
    // What the window starts with: the password, port and speed, and why the file could not be
    // read. One read of the file, made when the first of them is asked for.
    const tarvel::settings::StoredSettings &startValues();

    std::optional<tarvel::settings::StoredSettings> start_;
};
