// A line the port says about its own opening beyond "opened" or "not opened": a network port
// names its server and each option it negotiated. The exchange log shows them.
#pragma once

#include <chrono>
#include <string>

namespace tarvel {

struct PortNote {
    std::chrono::steady_clock::time_point at;
    std::string text; // UTF-8
};

} // namespace tarvel
