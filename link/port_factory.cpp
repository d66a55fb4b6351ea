// The table of port kinds by scheme.
#include "link/port_factory.h"

#include "link/comm_port_driver.h"
#include "link/network_port.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tarvel {
namespace {

std::unique_ptr<SerialPort> makeNetworkPort(const PortNameContext &context) {
    auto port = std::make_unique<NetworkPort>();
    port->setInputTimeoutMs(context.networkTimeoutMs);
    return port;
}

struct PortKind {
    std::string_view scheme; // with its "://", matched in any case
    std::unique_ptr<SerialPort> (*make)(const PortNameContext &context);
};

// A name with none of these schemes is a serial device.
constexpr PortKind kPortKinds[] = {
    {"tcp://", makeNetworkPort},
    {"rfc2217://", makeNetworkPort},
};

bool hasScheme(const std::string &name, std::string_view scheme) {
    return name.size() >= scheme.size() &&
           std::equal(scheme.begin(), scheme.end(), name.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::unique_ptr<SerialPort> makePort(const std::string &name, const PortNameContext &context) {
    for (const PortKind &kind : kPortKinds)
        if (hasScheme(name, kind.scheme)) return kind.make(context);
    return std::make_unique<TCommPortDriver>(context);
}

} // namespace tarvel
