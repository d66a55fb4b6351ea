// The presenter's settings over the per-user settings (settings/stored_settings.h).
#pragma once

#include "operator/operator_settings.h"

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
};
