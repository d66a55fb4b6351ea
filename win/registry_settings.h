// The presenter's settings on Windows: the current user's registry key Print_Tarvel, through the
// settings reader the terminal tool shares (settings/stored_settings.h).
#pragma once

#include "operator/operator_settings.h"

namespace tarvel::win {

class RegistrySettings : public OperatorSettings {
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

} // namespace tarvel::win
