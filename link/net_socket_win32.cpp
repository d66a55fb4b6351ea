// No network serial ports on Windows yet: every connect says so. A Winsock connection (a
// NetSocket on WSAPoll, or on WSAEventSelect beside the stop signal's event) takes this file's
// place, and the network port above it works unchanged.
#include "link/net_socket.h"

namespace tarvel {

SocketOpening openNetSocket(const std::string &, const std::string &, const Deadline &,
                            const StopSignal *) {
    return {nullptr, PortOpenFailure::Kind::NetworkUnsupported, {}};
}

} // namespace tarvel
