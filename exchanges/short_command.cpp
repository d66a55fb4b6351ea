// The status and mode queries.
#include "exchanges/short_command.h"

#include "exchanges/exchange_steps.h"
#include "link/command_frame.h"
#include "link/presence_probe.h"
#include "link/reply_reader.h"
#include "link/result_codes.h"
#include "queries/mode_decoding.h"

namespace tarvel {

// After a stop nothing is sent and the answer is None, the same value as for silence; callers tell
// the two apart by asking stopped().
ProbeAnswer probeRegister(GuardedPort &port) {
    if (port.stopped()) return ProbeAnswer::None;
    return probePresence(port);
}

// Works from the decoded values alone and clears the old texts first, so it can be called again on
// the same result. When `ran` is false, `probeAnswer` is the one text it fills.
void describeShortCommand(ShortCommandResult &result, std::uint8_t command) {
    result.probeAnswer = probeAnswerText(result.probe);
    result.resultReport.clear();
    result.memoLines.clear();
    result.caption.reset();
    if (!result.ran) return;
    result.resultReport = resultCodeText(result.resultCode);
    if (command == kStatusCommand) {
        result.memoLines = statusMemoLines(result.status);
        if (result.status) result.caption = modelName(result.status->modelCode);
    } else if (command == kModeCommand) {
        // The memo gets exactly one line here, an empty one when the reply held no mode byte or
        // modeText has no words for it.
        const std::optional<std::string> text = result.mode ? modeText(*result.mode) : std::nullopt;
        result.memoLines = {text.value_or("")};
        // Frame byte 2 of a mode reply is the mode, not a result code: panel 1 names the mode
        // (a reply too short to hold it keeps the result code's text).
        if (result.mode) result.resultReport = "Режим " + modeCodeText(*result.mode);
    }
}

// Builds, probes, sends, reads, decodes and describes, in that order. A register that is not
// ready, or a frame that fails to go out, skips to the end with `ran` false and the decoded fields
// empty.
ShortCommandResult shortCommand(GuardedPort &port, std::uint8_t password, std::uint8_t command) {
    ShortCommandResult result;
    CommandBuffer buffer{};
    const ShortFrame frame = buildShortCommandFrame(password, command, buffer);
    result.probe = probeRegister(port);
    if (result.probe == ProbeAnswer::Ready && port.sendFrame(frame)) {
        ReplyFrame reply = readReplyFrame(port);
        result.replyHex = std::move(reply.hex);
        result.complete = reply.complete;
        result.ran = true;
    }
    // Asked after the reply is read and before it is decoded. A stop halfway through a reply turns
    // `ran` back to false, so the part that came is neither decoded nor described, though
    // `replyHex` still holds it.
    result.stopped = port.stopped();
    if (result.stopped) {
        result.ran = false;
        result.complete = false;
    }
    if (result.ran) {
        result.resultCode = resultCodeByte(result.replyHex);
        // Each command fills its own field, so after a mode query `status` stays empty, and the
        // other way round.
        if (command == kStatusCommand) result.status = decodeStatus(result.replyHex);
        if (command == kModeCommand) result.mode = modeByte(result.replyHex);
    }
    describeShortCommand(result, command);
    return result;
}

// Takes a port already guarded, so the port search can ask for the status under its own guard and
// make its own progress report; runStatusQuery adds both for a query that stands alone.
ShortCommandResult statusQuery(GuardedPort &port, std::uint8_t password) {
    return shortCommand(port, password, kStatusCommand);
}

ShortCommandResult runStatusQuery(SerialPort &port, std::uint8_t password,
                                  const ExchangeContext &context) {
    GuardedPort guarded(port, context);
    context.report({.kind = ExchangeProgress::Kind::Status});
    return statusQuery(guarded, password);
}

// The progress report goes out before the probe, so the front end hears of the query before any
// wait for the register.
ShortCommandResult runModeQuery(SerialPort &port, std::uint8_t password,
                                const ExchangeContext &context) {
    GuardedPort guarded(port, context);
    context.report({.kind = ExchangeProgress::Kind::Mode});
    return shortCommand(guarded, password, kModeCommand);
}

} // namespace tarvel
