// Why a port did not open: the kind, the device and the system's own words, kept as a value so
// each front end turns it into its own sentence.
#pragma once

#include <string>

namespace tarvel {

struct PortOpenFailure {
    enum class Kind { None, NoSuchPort, NotATerminal, Busy, PermissionDenied, BadSpeed, System };
    Kind kind = Kind::None;
    std::string device;      // the path tried, or the name when it resolved to nothing
    std::string systemText;  // the system's reason; empty when the system said nothing
    std::string ownerGroup;  // for PermissionDenied: the group that owns the device
};

} // namespace tarvel
