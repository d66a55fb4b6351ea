// Why a port did not open, in the operator's words (UTF-8): the window's panel 1 tooltip and the
// terminal tool's message say the same sentence, and the exchange log its short form.
#pragma once

#include <cstdint>
#include <string>

#include "link/link_loss.h"
#include "link/port_open_failure.h"

namespace tarvel {

struct PortFailureWords {
    std::string sentence; // "Порт COM1 занят другой программой: …"
    std::string brief;    // the exchange log's phrase: "порт занят"
};

// Both wordings of one failure, from one switch over its kinds. `portName` is the name as the
// operator typed it; `speed` the line speed asked for. Empty texts when nothing failed.
PortFailureWords portFailureWords(const PortOpenFailure &failure, const std::string &portName,
                                  std::uint32_t speed);

// Why an open port closed by itself, in both wordings: the sentence for panel 1's tooltip and
// the terminal, and the log's phrase ("устройство пропало", "сервер закрыл соединение"), with
// the server's own words when it sent some. Empty texts when nothing was lost.
PortFailureWords linkLossWords(const LinkLoss &loss, const std::string &portName);

// The sentence alone.
std::string portFailureText(const PortOpenFailure &failure, const std::string &portName,
                            std::uint32_t speed);

} // namespace tarvel
