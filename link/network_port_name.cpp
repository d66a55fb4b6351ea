// Reading tcp:// and rfc2217:// port names.
#include "link/network_port_name.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace tarvel {
namespace {

// Both schemes are spelled in lower case because startsWithNoCase lowers only the name's
// characters; a capital letter here would never match.
constexpr std::string_view kTcp = "tcp://";
constexpr std::string_view kRfc2217 = "rfc2217://";

bool startsWithNoCase(const std::string &name, std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

bool validPort(std::string_view port) {
    // At most five digits reach std::stol, so the largest value is 99999 and it can neither
    // overflow nor throw; the range check then drops 0 and anything above 65535.
    if (port.empty() || port.size() > 5) return false;
    if (!std::all_of(port.begin(), port.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    const long value = std::stol(std::string(port));
    return value >= 1 && value <= 65535;
}

// A host name or an IPv4 address: letters, digits, dots, hyphens and underscores; no blanks,
// no slashes, nothing the resolver could read as something else.
bool validHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

bool validIpv6Text(std::string_view host) {
    // Checks only the length and the characters, not the grammar: "1:2" passes here and is left to
    // getaddrinfo. A zone suffix such as %eth0 is refused.
    if (host.empty() || host.size() > 45) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
}

} // namespace

std::string NetworkPortName::hostAndPort() const {
    // In a parsed name a colon in the host can only mean IPv6, since validHostName lets none
    // through.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

bool isNetworkPortName(const std::string &name) {
    return startsWithNoCase(name, kTcp) || startsWithNoCase(name, kRfc2217);
}

std::optional<NetworkPortName> parseNetworkPortName(const std::string &name) {
    NetworkPortName parsed;
    std::string_view rest;
    if (startsWithNoCase(name, kTcp)) {
        parsed.protocol = NetworkPortName::Protocol::RawTcp;
        rest = std::string_view(name).substr(kTcp.size());
    } else if (startsWithNoCase(name, kRfc2217)) {
        parsed.protocol = NetworkPortName::Protocol::Rfc2217;
        rest = std::string_view(name).substr(kRfc2217.size());
    } else {
        return std::nullopt;
    }
    std::string_view host;
    std::string_view port;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        // For "[::1]:4000" the bracket closes at index 4, the host is the 3 characters from 1 and
        // the port starts at 6. The size test comes before the index, so a bare "[::1]" is refused
        // without reading past the end.
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        host = rest.substr(1, close - 1);
        port = rest.substr(close + 2);
        if (!validIpv6Text(host)) return std::nullopt;
    } else {
        // The last colon splits host from port, so an unbracketed "::1:4000" gives the host "::1",
        // which validHostName refuses for its colons.
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
        if (!validHostName(host)) return std::nullopt;
    }
    if (!validPort(port)) return std::nullopt;
    parsed.host = std::string(host);
    parsed.port = std::string(port);
    return parsed;
}

} // namespace tarvel
