// Why a port did not open: the kind, the device and the system's own words, kept as a value so
// each front end turns it into its own sentence.
#pragma once

#include <string>

namespace tarvel {

struct PortOpenFailure {
    enum class Kind {
        None,
        NoSuchPort,
        NotATerminal,
        Busy,
        PermissionDenied,
        BadSpeed,
        System,
        // A port on a network serial server (tcp://, rfc2217://):
        BadAddress,         // the name is no well-formed tcp:// or rfc2217:// address
        HostNotFound,       // the server's name did not resolve
        ConnectionRefused,  // nothing listens there
        TimedOut,           // no connection within the connect time-out
        ConnectionReset,    // the server ended the connection while it was being set up
        NotRfc2217,         // the server does not set the line (no COM-PORT-OPTION or BINARY)
        LineRefused,        // the server set another speed or framing than asked for
        Stopped,            // a stop request ended the connect
        NetworkUnsupported, // this build has no network ports
    };
    Kind kind = Kind::None;
    std::string device;      // the path tried, or the name when it resolved to nothing
    std::string systemText;  // the system's reason, in the tool's words; empty when none
    std::string systemWords; // the system's own text for it, for the log; empty when the same
    std::string ownerGroup;  // for PermissionDenied: the group that owns the device
    // With kind None: what the operator should know about the port that did open (a tcp://
    // port, whose speed only the server sets). Empty for every other port.
    std::string notice;
};

// A network port that could not be reached: the terminal tool's own exit status.
inline bool isUnreachableNetworkPort(PortOpenFailure::Kind kind) {
    using Kind = PortOpenFailure::Kind;
    return kind == Kind::HostNotFound || kind == Kind::ConnectionRefused ||
           kind == Kind::TimedOut || kind == Kind::ConnectionReset || kind == Kind::NotRfc2217 ||
           kind == Kind::LineRefused || kind == Kind::NetworkUnsupported;
}

} // namespace tarvel
