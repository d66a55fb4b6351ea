// Turning the exchanges' texts into the values of the JSON contract.
#include "cli/reply_values.h"

#include "link/command_frame.h"
#include "link/hex_text.h"
#include "queries/mode_decoding.h"
#include "queries/status_decoding.h"

namespace tarvel::cli {
namespace {

bool isHexDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

std::optional<int> hexByte(std::string_view text) {
    if (text.size() != 2 || !isHexDigits(text)) return std::nullopt;
    return static_cast<int>(HexToInt(text));
}

// The result code, frame byte 2, as a number. `complete`: the reply came whole, to
// its ETX, and holds its result code.
void readReply(ReplyValues &values, const ShortCommandResult &result) {
    values.probeAnswer = result.probeAnswer;
    values.ran = result.ran;
    values.replyHex = result.replyHex;
    if (!result.ran) return;
    values.resultText = terminalResultText(result.resultReport);
    const std::string_view code = resultCode(result.replyHex);
    if (!code.empty()) values.resultCode = hexByte(code);
    values.complete = result.complete && values.resultCode.has_value();
}

} // namespace

std::string terminalResultText(const std::string &windowText) {
    static const std::string kWindowAdvice = ".Измените пароль на закладке НАСТРОЙКА";
    if (!windowText.ends_with(kWindowAdvice)) return windowText;
    return windowText.substr(0, windowText.size() - kWindowAdvice.size()) +
           ". Укажите пароль параметром --password";
}

std::optional<int> decimalDigits(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<std::string> isoDateTime(std::string_view date, std::string_view time) {
    if (date.size() != 8 || date[2] != '.' || date[5] != '.' || time.size() != 5 || time[2] != '-')
        return std::nullopt;
    const auto day = decimalDigits(date.substr(0, 2));
    const auto month = decimalDigits(date.substr(3, 2));
    const auto year = decimalDigits(date.substr(6, 2));
    const auto hours = decimalDigits(time.substr(0, 2));
    const auto minutes = decimalDigits(time.substr(3, 2));
    if (!day || !month || !year || !hours || !minutes) return std::nullopt;
    if (*day < 1 || *day > 31 || *month < 1 || *month > 12 || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return "20" + std::string(date.substr(6, 2)) + "-" + std::string(date.substr(3, 2)) + "-" +
           std::string(date.substr(0, 2)) + "T" + std::string(time.substr(0, 2)) + ":" +
           std::string(time.substr(3, 2)) + ":00";
}

StatusValues statusValues(const ShortCommandResult &result) {
    StatusValues values;
    readReply(values, result);
    if (!result.ran) return values;
    if (const std::optional<StatusFields> fields = statusFields(result.replyHex)) {
        values.mode = hexByte(fields->mode);
        values.dateTime = isoDateTime(fields->date, fields->time);
        values.serial = fields->serial;
        values.modelCode = fields->modelCode;
        values.shifts = decimalDigits(fields->shifts);
    }
    values.model = result.caption;
    // A status reply that says 00 but lacks the status fields answered nothing that was asked.
    if (values.resultCode == 0 && !statusFields(result.replyHex)) values.complete = false;
    return values;
}

ModeValues modeValues(const ShortCommandResult &result) {
    ModeValues values;
    readReply(values, result);
    // The reply byte is the register's mode, never a result code.
    values.resultCode.reset();
    values.resultText.reset();
    if (!result.ran) return values;
    values.mode = hexByte(modeCode(result.replyHex));
    values.complete = result.complete && values.mode.has_value();
    const std::string line = modeLine(result.replyHex);
    if (!line.empty()) values.modeText = line;
    return values;
}

ReplyValues printedLineValues(const PrintedLine &line) {
    ShortCommandResult asReply;
    asReply.probeAnswer = line.probeAnswer;
    asReply.ran = line.sent;
    asReply.replyHex = line.replyHex;
    asReply.resultReport = line.resultReport;
    asReply.complete = line.complete;
    ReplyValues values;
    readReply(values, asReply);
    return values;
}

Cause replyCause(const ReplyValues &reply, bool answerIsEnough) {
    if (!reply.ran) return reply.probeAnswer == "15" ? Cause::RegisterBusy : Cause::NoLink;
    if (reply.replyHex.empty()) return Cause::NoLink;
    if (!reply.complete) return Cause::IncompleteReply;
    if (answerIsEnough) return Cause::None;
    return reply.resultCode == 0 ? Cause::None : Cause::RegisterError;
}

} // namespace tarvel::cli
