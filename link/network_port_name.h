// A port on a network serial server, named tcp://HOST:PORT (a raw TCP stream) or
// rfc2217://HOST:PORT (Telnet with the COM-PORT-OPTION that sets the line from afar). HOST is an
// IPv4 address, a host name or an IPv6 address in brackets.
#pragma once

#include <optional>
#include <string>

namespace tarvel {

struct NetworkPortName {
    enum class Protocol { RawTcp, Rfc2217 };
    Protocol protocol = Protocol::RawTcp;
    std::string host; // without the brackets of an IPv6 address
    std::string port; // the service: decimal, 1-65535

    // "127.0.0.1:4000", "[::1]:4000": the server as the log and the texts name it.
    std::string hostAndPort() const;
};

// True for every name that starts with one of the two schemes (any case), well-formed or not:
// such a name is never a device path, whatever else it holds.
bool isNetworkPortName(const std::string &name);

// The parts of a well-formed network port name; nothing for any other name.
std::optional<NetworkPortName> parseNetworkPortName(const std::string &name);

} // namespace tarvel
