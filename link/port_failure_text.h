// Why a port did not open, in the operator's words (UTF-8): the window's panel 1 tooltip and the
// terminal tool's message say the same sentence.
#pragma once

#include <cstdint>
#include <string>

#include "link/port_open_failure.h"

namespace tarvel {

// Empty when nothing failed. `portName` is the name as the operator typed it.
std::string portFailureText(const PortOpenFailure &failure, const std::string &portName,
                            std::uint32_t speed);

} // namespace tarvel
