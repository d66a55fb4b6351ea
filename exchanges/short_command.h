// The short command exchange of the status and mode queries: the frame is built first (the
// password taken once), then the probe, the frame, the reply and its result code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchanges/exchange_context.h"
#include "link/serial_port.h"

namespace tarvel {

// Panel 1 and the terminal's text for an exchange the operator stopped.
inline constexpr const char *kExchangeStoppedText = "Обмен остановлен.";

struct ShortCommandResult {
    std::string probeAnswer; // "06", "15" or "00"
    // The register was ready, the frame went out and a reply was read; false when a stop came
    // first, since a reply broken off by the operator says nothing about the register.
    bool ran = false;
    bool complete = false; // the reply came whole, to its ETX
    bool stopped = false;
    std::string replyHex;     // the reply as text, "" when none came
    std::string resultReport; // status-bar panel 1 after the reply (the result code's text)
    std::vector<std::string> memoLines; // the answer memo's lines (UTF-8); empty unless `ran`
    std::optional<std::string> caption; // status: the model's name for the caption, when known
};

// The window clears the answer memo when the exchange starts; `ran` says whether the rest of
// the result replaces the memo and panel 1.
ShortCommandResult runStatusQuery(SerialPort &port, std::uint8_t password,
                                  const ExchangeContext &context);
ShortCommandResult runModeQuery(SerialPort &port, std::uint8_t password,
                                const ExchangeContext &context);

} // namespace tarvel
