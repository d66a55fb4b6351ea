// The short command exchange of the status and mode queries: the frame is built first (the
// password taken once), then the probe, the frame, the reply and its result code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchanges/exchange_context.h"
#include "link/probe_answer.h"
#include "link/serial_port.h"
#include "queries/status_decoding.h"

namespace tarvel {

// Panel 1 and the terminal's text for an exchange the operator stopped.
inline constexpr const char *kExchangeStoppedText = "Обмен остановлен.";

struct ShortCommandResult {
    ProbeAnswer probe = ProbeAnswer::None;
    // The register was ready, the frame went out and a reply was read; false when a stop came
    // first, since a reply broken off by the operator says nothing about the register.
    bool ran = false;
    bool complete = false; // the reply came whole, to its ETX
    bool stopped = false;
    std::string replyHex; // the reply as text, "" when none came

    // What the reply says, decoded once; each is empty unless `ran`.
    std::optional<std::uint8_t> resultCode; // frame byte 2, when the reply reached it
    std::optional<StatusFields> status;     // the status query's fields, when the reply held them
    std::optional<std::uint8_t> mode;       // the mode query's mode byte

    // The window's texts, made from the values above by describeShortCommand.
    std::string probeAnswer;            // "06", "15" or "00" (another byte's digits)
    std::string resultReport;           // status-bar panel 1 after the reply (the result's text)
    std::vector<std::string> memoLines; // the answer memo's lines (UTF-8); empty unless `ran`
    std::optional<std::string> caption; // status: the model's name for the caption, when known
};

// The window clears the answer memo when the exchange starts; `ran` says whether the rest of
// the result replaces the memo and panel 1.
ShortCommandResult runStatusQuery(SerialPort &port, std::uint8_t password,
                                  const ExchangeContext &context);
ShortCommandResult runModeQuery(SerialPort &port, std::uint8_t password,
                                const ExchangeContext &context);

// The status memo's lines, panel 1's result text and the caption from the decoded values
// (`command`: the status or the mode command).
void describeShortCommand(ShortCommandResult &result, std::uint8_t command);

} // namespace tarvel
