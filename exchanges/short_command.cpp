// The status and mode queries.
#include "exchanges/short_command.h"

#include "exchanges/exchange_steps.h"
#include "link/command_frame.h"
#include "link/presence_probe.h"
#include "link/reply_reader.h"
#include "link/result_codes.h"
#include "queries/mode_decoding.h"
#include "queries/status_decoding.h"

namespace tarvel {

std::string probeRegister(GuardedPort &port) {
    if (port.stopped()) return "00";
    return Zapros(port);
}

ShortCommandResult shortCommand(GuardedPort &port, std::uint8_t password, std::uint8_t command) {
    ShortCommandResult result;
    CommandBuffer buffer{};
    const ShortFrame frame = buildShortCommandFrame(password, command, buffer);
    result.probeAnswer = probeRegister(port);
    if (result.probeAnswer == "06" && port.sendFrame(frame)) {
        ReplyFrame reply = readReplyFrame(port);
        result.replyHex = std::move(reply.hex);
        result.complete = reply.complete;
        result.resultReport = resultCodeReport(result.replyHex);
        result.ran = true;
    }
    result.stopped = port.stopped();
    if (result.stopped) {
        result.ran = false;
        result.complete = false;
    }
    return result;
}

ShortCommandResult statusQuery(GuardedPort &port, std::uint8_t password) {
    ShortCommandResult result = shortCommand(port, password, kStatusCommand);
    if (!result.ran) return result;
    StatusReport report = decodeStatus(result.replyHex);
    result.memoLines = std::move(report.memoLines);
    result.caption = std::move(report.caption);
    return result;
}

ShortCommandResult runStatusQuery(SerialPort &port, std::uint8_t password,
                                  const ExchangeContext &context) {
    GuardedPort guarded(port, context);
    context.report({.kind = ExchangeProgress::Kind::Status});
    return statusQuery(guarded, password);
}

ShortCommandResult runModeQuery(SerialPort &port, std::uint8_t password,
                                const ExchangeContext &context) {
    GuardedPort guarded(port, context);
    context.report({.kind = ExchangeProgress::Kind::Mode});
    ShortCommandResult result = shortCommand(guarded, password, kModeCommand);
    if (result.ran) result.memoLines = {modeLine(result.replyHex)};
    return result;
}

} // namespace tarvel
