// Why an open port closed by itself: the device went away, or the network server ended the
// connection (with what it said first, when it said something). Kept as a value, as an open
// failure is, so each front end words it.
#pragma once

#include <string>

namespace tarvel {

struct LinkLoss {
    enum class Kind {
        None,
        DeviceGone,   // the device hung up: a USB adapter pulled out, a pseudo-terminal closed
        ServerClosed, // the network server closed the connection in order
        ServerReset,  // the network server reset the connection
    };
    Kind kind = Kind::None;
    std::string serverText; // the server's own words before it closed (UTF-8), or empty
    std::string systemText; // the system's words for the failure, for the log; may be empty
};

inline bool isServerLoss(const LinkLoss &loss) {
    return loss.kind == LinkLoss::Kind::ServerClosed || loss.kind == LinkLoss::Kind::ServerReset;
}

} // namespace tarvel
