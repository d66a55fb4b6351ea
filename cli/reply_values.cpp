// Turning the exchanges' decoded replies into the values of the JSON contract.
#include "cli/reply_values.h"

#include <cstdio>

#include "link/hex_text.h"
#include "link/result_codes.h"
#include "queries/mode_decoding.h"

namespace tarvel::cli {
namespace {

// `complete`: the reply came whole, to its ETX, and holds its result code.
void readReply(ReplyValues &values, ProbeAnswer probe, bool ran, const std::string &replyHex,
               bool complete, std::optional<std::uint8_t> resultCode) {
    values.probe = probe;
    values.probeAnswer = probeAnswerText(probe);
    values.ran = ran;
    values.replyHex = replyHex;
    // Without an exchange the result text, code and `complete` keep their initial values; the
    // probe's answer and the reply hex are already set above.
    if (!ran) return;
    values.resultText = terminalResultText(resultCode);
    if (resultCode) values.resultCode = *resultCode;
    // A reply that arrived whole but carries no result code counts as incomplete.
    values.complete = complete && resultCode.has_value();
}

void readReply(ReplyValues &values, const ShortCommandResult &result) {
    readReply(values, result.probe, result.ran, result.replyHex, result.complete,
              result.resultCode);
}

} // namespace

std::string terminalResultText(std::optional<std::uint8_t> resultCode) {
    return resultCodeText(resultCode, ". Укажите пароль параметром --password");
}

// Minutes are the finest part taken from the clock, so the seconds are a fixed 00: 7:05 ends as
// "T07:05:00". No time zone is written.
std::string isoDateTime(const RegisterClock &clock) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", clock.year, clock.month,
                  clock.day, clock.hours, clock.minutes);
    return text;
}

StatusValues statusValues(const ShortCommandResult &result) {
    StatusValues values;
    readReply(values, result);
    if (!result.ran) return values;
    // The fields may be absent even after an exchange. With an error code such as 5 the reply
    // still stays complete without them, so replyCause reports RegisterError; with code 0 it
    // becomes IncompleteReply.
    if (const std::optional<StatusFields> &fields = result.status) {
        values.mode = fields->mode;
        values.clock = fields->clock();
        if (values.clock) values.dateTime = isoDateTime(*values.clock);
        values.serial = fields->serial.digits();
        values.modelCode = byteToHex(fields->modelCode);
        values.model = modelName(fields->modelCode);
        if (const auto shifts = fields->shifts.value()) values.shifts = static_cast<int>(*shifts);
    }
    // A status reply that says 00 but lacks the status fields answered nothing that was asked.
    if (values.resultCode == 0 && !result.status) values.complete = false;
    return values;
}

ModeValues modeValues(const ShortCommandResult &result) {
    ModeValues values;
    readReply(values, result);
    // The reply byte is the register's mode, never a result code.
    values.resultCode.reset();
    // These resets must follow readReply, which has just filled both from the mode byte. With no
    // code left, replyCause needs `answerIsEnough` for a mode reply, or a good answer would end as
    // RegisterError.
    values.resultText.reset();
    if (!result.ran) return values;
    if (result.mode) values.mode = *result.mode;
    // Recomputed because readReply ties completeness to a result code, while here the mode is what
    // must be present.
    values.complete = result.complete && result.mode.has_value();
    if (result.mode) values.modeText = modeText(*result.mode);
    return values;
}

ReplyValues printedLineValues(const PrintedLine &line) {
    ReplyValues values;
    // `sent` plays the part of `ran`: a line that was not sent made no exchange.
    readReply(values, line.probe, line.sent, line.replyHex, line.complete, line.resultCode);
    values.refused = line.refused;
    return values;
}

// The order of the checks matters: each later one relies on the earlier ones having passed. An
// empty reply is caught before `complete`, so silence gives NoLink and a partial reply gives
// IncompleteReply.
Cause replyCause(const ReplyValues &reply, bool answerIsEnough) {
    if (!reply.ran) return reply.probe == ProbeAnswer::Busy ? Cause::RegisterBusy : Cause::NoLink;
    if (reply.refused) return Cause::FrameRefused;
    if (reply.replyHex.empty()) return Cause::NoLink;
    if (!reply.complete) return Cause::IncompleteReply;
    if (answerIsEnough) return Cause::None;
    // An absent code does not equal 0, so it falls under RegisterError too.
    return reply.resultCode == 0 ? Cause::None : Cause::RegisterError;
}

} // namespace tarvel::cli
