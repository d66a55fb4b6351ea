// The settings the presenter reads and writes: the remembered port and speed, the default
// password and the operator's port names. Each front end keeps them in its own store.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace tarvel {

class OperatorSettings {
public:
    virtual ~OperatorSettings() = default;

    // Creates the store, empty, when there is none yet.
    virtual void ensureExists() = 0;
    // Why the store cannot be read, for the operator; nothing when it can or is missing.
    virtual std::optional<std::string> readProblem() = 0;
    virtual std::optional<std::string> port() = 0;
    virtual std::optional<std::string> speed() = 0;
    // The password the password field shows at start.
    virtual std::string defaultPassword() = 0;
    // The operator's names for devices, e.g. COM3=/dev/serial/by-id/...
    virtual std::map<std::string, std::string> portMapping() = 0;
    // A network port's input time-out in milliseconds; 0 when not set.
    virtual int networkTimeoutMs() = 0;
    // Writes port and speed; on failure the reason for the operator.
    virtual std::optional<std::string> store(const std::string &port, const std::string &speed) = 0;
};

} // namespace tarvel
