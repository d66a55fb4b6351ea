// The exchanges' results as the window's texts and as JSON, and the exit status they make.
#include "cli/commands.h"

#include <algorithm>

#include "cli/exit_status.h"
#include "printing/utf8_text.h"
#include "exchanges/connect_exchange.h"
#include "exchanges/port_search.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"
#include "link/port_failure_text.h"
#include "queries/mode_decoding.h"
#include "queries/status_decoding.h"

namespace tarvel::cli {
namespace {

// The result code: the second byte after STX; none when the reply is too short to hold it.
std::optional<std::string> resultCode(const std::string &replyHex) {
    if (replyHex.size() < 6) return std::nullopt;
    return replyHex.substr(4, 2);
}

JsonValue optionalText(const std::optional<std::string> &text) {
    return text ? JsonValue(*text) : JsonValue();
}

// What a probe's answer alone says: the register busy, or nothing there.
int probeStatus(const std::string &probeAnswer) {
    if (probeAnswer == "06") return kExitOk;
    return probeAnswer == "15" ? kExitBusy : kExitNoLink;
}

// A reply's exit status: its result code, or no link when none came.
int replyStatus(const std::string &replyHex) {
    const std::optional<std::string> code = resultCode(replyHex);
    if (!code) return kExitNoLink;
    return *code == "00" ? kExitOk : kExitResultCode;
}

// Whether a query's reply came whole and holds what was asked: the status fields (or, for a
// refusal, its result code), the mode byte. A reply broken off is no answer.
bool replyComplete(const ShortCommandResult &result, bool modeQuery) {
    if (!result.ran || !result.complete) return false;
    if (modeQuery) return !modeCode(result.replyHex).empty();
    const std::optional<std::string> code = resultCode(result.replyHex);
    return code && (*code != "00" || statusFields(result.replyHex).has_value());
}

int shortCommandStatus(const ShortCommandResult &result, bool modeQuery) {
    if (result.stopped) return kExitStopped;
    if (!result.ran) return result.probeAnswer == "06" ? kExitNoLink : probeStatus(result.probeAnswer);
    if (!replyComplete(result, modeQuery)) return kExitNoLink;
    // The mode query's reply byte is the register's mode, never a result code.
    if (modeQuery) return kExitOk;
    return replyStatus(result.replyHex);
}

const char *const kIncompleteReplyText = "ответ ФР неполный";

// The status query's texts: the memo's lines, panel 1's result text, the caption.
void addStatus(CommandReport &report, JsonValue &json, const ShortCommandResult &status) {
    json.set("probeAnswer", status.probeAnswer);
    json.set("ran", status.ran);
    json.set("complete", replyComplete(status, false));
    json.set("replyHex", status.replyHex);
    json.set("resultCode", optionalText(resultCode(status.replyHex)));
    json.set("resultText", status.ran ? JsonValue(status.resultReport) : JsonValue());
    JsonValue lines = JsonValue::array();
    for (const std::string &line : status.memoLines) lines.push(line);
    json.set("lines", std::move(lines));
    JsonValue fields;
    if (const std::optional<StatusFields> decoded = status.ran ? statusFields(status.replyHex)
                                                               : std::nullopt) {
        fields = JsonValue::object();
        fields.set("mode", decoded->mode);
        fields.set("date", decoded->date);
        fields.set("time", decoded->time);
        fields.set("serial", decoded->serial);
        fields.set("modelCode", decoded->modelCode);
        fields.set("shifts", decoded->shifts);
    }
    json.set("fields", std::move(fields));
    json.set("caption", optionalText(status.caption));
    if (!status.ran) return;
    if (!replyComplete(status, false)) report.messages.push_back(kIncompleteReplyText);
    report.lines.insert(report.lines.end(), status.memoLines.begin(), status.memoLines.end());
    report.lines.push_back(status.resultReport);
    if (status.caption) report.lines.push_back(*status.caption);
}

// Opens the port for a query or a print job; on failure says why.
bool openPort(SerialPort &port, const LinkSetup &setup, CommandReport &report) {
    if (port.Connected()) port.Disconnect();
    port.setPortName(setup.portName);
    port.setBaudRateValue(setup.speed);
    const bool opened = port.Connect();
    report.json.set("opened", opened);
    const std::string failure =
        opened ? std::string() : portFailureText(port.lastOpenFailure(), setup.portName, setup.speed);
    report.json.set("portError", failure.empty() ? JsonValue() : JsonValue(failure));
    if (!failure.empty()) report.messages.push_back(failure);
    return opened;
}

void startReport(CommandReport &report, const char *command, const LinkSetup &setup) {
    report.json.set("command", command);
    report.json.set("port", setup.portName);
    report.json.set("speed", setup.speedText);
}

// The probe's text when the register did not take the command: panel 1 of a connect.
std::string probePanelText(const std::string &probeAnswer, const LinkSetup &setup) {
    return probeAnswer == "15" ? "ФР занят.Скорость - " + setup.speedText : "Нет связи";
}

CommandReport runQuery(SerialPort &port, const LinkSetup &setup, const ExchangeContext &context,
                       bool modeQuery) {
    CommandReport report;
    startReport(report, modeQuery ? "mode" : "status", setup);
    if (!openPort(port, setup, report)) {
        report.lines.push_back("Нет связи");
        report.exitStatus = kExitNoLink;
        report.json.set("exitStatus", report.exitStatus);
        return report;
    }
    const ShortCommandResult result = modeQuery ? runModeQuery(port, setup.password, context)
                                                : runStatusQuery(port, setup.password, context);
    report.exitStatus = shortCommandStatus(result, modeQuery);
    report.json.set("stopped", result.stopped);
    if (modeQuery) {
        // The reply byte is the mode: shown as the mode's text, never as a result code.
        report.json.set("probeAnswer", result.probeAnswer);
        report.json.set("ran", result.ran);
        report.json.set("complete", replyComplete(result, true));
        report.json.set("replyHex", result.replyHex);
        const std::string code = result.ran ? modeCode(result.replyHex) : std::string();
        const std::string text = code.empty() ? std::string() : modeLine(result.replyHex);
        report.json.set("mode", code.empty() ? JsonValue() : JsonValue(code));
        report.json.set("modeText", text.empty() ? JsonValue() : JsonValue(text));
        if (result.ran) {
            if (!replyComplete(result, true)) report.messages.push_back(kIncompleteReplyText);
            if (code.empty())
                report.lines.push_back(result.resultReport);
            else
                report.lines.push_back(text.empty() ? "Неизвестный режим " + code : text);
        }
    } else {
        addStatus(report, report.json, result);
    }
    if (result.stopped)
        report.lines.push_back(kExchangeStoppedText);
    else if (!result.ran)
        report.lines.push_back(probePanelText(result.probeAnswer, setup));
    report.json.set("exitStatus", report.exitStatus);
    return report;
}

} // namespace

std::string progressText(const ExchangeProgress &progress) {
    switch (progress.kind) {
    case ExchangeProgress::Kind::SearchStep:
        return "Поиск ФР: шаг " + std::to_string(progress.step) + " из " +
               std::to_string(progress.total) + " — " + progress.port + ", " + progress.speed;
    case ExchangeProgress::Kind::PrintLine:
        return "Печать: строка " + std::to_string(progress.step) + " из " +
               std::to_string(progress.total);
    default:
        return {};
    }
}

CommandReport runConnectCommand(SerialPort &port, const LinkSetup &setup,
                                const ExchangeContext &context) {
    CommandReport report;
    startReport(report, "connect", setup);
    const ConnectResult result = runConnect(
        port, {.portName = setup.portName, .speed = setup.speed, .speedText = setup.speedText,
               .password = setup.password},
        context);
    const std::string failure =
        result.opened ? std::string() : portFailureText(result.openFailure, setup.portName, setup.speed);
    if (!failure.empty()) report.messages.push_back(failure);
    report.json.set("opened", result.opened);
    report.json.set("portError", failure.empty() ? JsonValue() : JsonValue(failure));
    report.json.set("probeAnswer", result.probeAnswer);
    report.json.set("panel", result.panel1);
    report.json.set("stopped", result.stopped);
    report.lines.push_back(result.panel1);
    JsonValue status;
    if (result.status) {
        status = JsonValue::object();
        addStatus(report, status, *result.status);
    }
    report.json.set("status", std::move(status));
    if (result.stopped)
        report.exitStatus = kExitStopped;
    else if (result.status)
        report.exitStatus = shortCommandStatus(*result.status, false);
    else
        report.exitStatus = probeStatus(result.probeAnswer);
    report.json.set("exitStatus", report.exitStatus);
    return report;
}

CommandReport runSearchCommand(SerialPort &port, const LinkSetup &setup,
                               const ExchangeContext &context) {
    CommandReport report;
    report.json.set("command", "search");
    const PortSearchResult result = runPortSearch(port, setup.password, context);
    report.json.set("found", result.found);
    report.json.set("probeAnswer", result.probeAnswer);
    report.json.set("stopped", result.stopped);
    const bool where = result.found && result.portIndex >= 0 && result.speedIndex >= 0;
    const std::string foundPort = where ? std::string(kSearchPorts[result.portIndex]) : "";
    const std::string foundSpeed = where ? std::string(kSearchSpeeds[result.speedIndex]) : "";
    report.json.set("port", where ? JsonValue(foundPort) : JsonValue());
    report.json.set("speed", where ? JsonValue(foundSpeed) : JsonValue());
    JsonValue status;
    if (!result.panel0.empty()) report.lines.push_back(result.panel0);
    report.lines.push_back(result.panel1);
    if (result.stopped) {
        report.exitStatus = kExitStopped;
    } else if (!result.found) {
        report.exitStatus = kExitNoLink;
    } else if (result.probeAnswer == "15") {
        report.exitStatus = kExitBusy;
    } else {
        report.exitStatus = kExitNoLink;
        if (result.status) {
            status = JsonValue::object();
            addStatus(report, status, *result.status);
            report.exitStatus = shortCommandStatus(*result.status, false);
        }
    }
    report.json.set("panel", result.panel1);
    report.json.set("status", std::move(status));
    report.json.set("exitStatus", report.exitStatus);
    return report;
}

CommandReport runStatusCommand(SerialPort &port, const LinkSetup &setup,
                               const ExchangeContext &context) {
    return runQuery(port, setup, context, false);
}

CommandReport runModeCommand(SerialPort &port, const LinkSetup &setup,
                             const ExchangeContext &context) {
    return runQuery(port, setup, context, true);
}

CommandReport runPrintCommand(SerialPort &port, const LinkSetup &setup,
                              const std::vector<std::string> &lines,
                              const ExchangeContext &context) {
    CommandReport report;
    startReport(report, "print", setup);
    if (!openPort(port, setup, report)) {
        report.lines.push_back("Нет связи");
        report.exitStatus = kExitNoLink;
        report.json.set("exitStatus", report.exitStatus);
        return report;
    }
    const PrintJobResult result = runPrintJob(port, lines, setup.password, context);
    JsonValue printed = JsonValue::array();
    int status = kExitOk;
    int sent = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const PrintedLine &line = result.lines[i];
        JsonValue entry = JsonValue::object();
        entry.set("text", cp1251ToUtf8(lines[i]));
        entry.set("probeAnswer", line.probeAnswer);
        entry.set("sent", line.sent);
        const bool complete = line.sent && line.complete && resultCode(line.replyHex);
        entry.set("complete", complete);
        entry.set("replyHex", line.replyHex);
        entry.set("resultCode", optionalText(resultCode(line.replyHex)));
        entry.set("resultText", line.sent ? JsonValue(line.resultReport) : JsonValue());
        printed.push(std::move(entry));
        // The worst line decides: no link over busy over another result code.
        status = std::max(status, !line.sent  ? probeStatus(line.probeAnswer)
                                  : complete ? replyStatus(line.replyHex)
                                             : static_cast<int>(kExitNoLink));
        if (line.sent) {
            ++sent;
            report.lines.push_back(line.resultReport);
        }
    }
    report.json.set("lines", std::move(printed));
    report.json.set("total", static_cast<int>(lines.size()));
    report.json.set("sent", sent);
    report.json.set("stopped", result.stopped);
    if (result.stopped) {
        status = kExitStopped;
        report.messages.push_back("Печать остановлена после строки " +
                                  std::to_string(result.lines.size()) + " из " +
                                  std::to_string(lines.size()) + ".");
    }
    report.exitStatus = status;
    report.json.set("exitStatus", report.exitStatus);
    return report;
}

} // namespace tarvel::cli
