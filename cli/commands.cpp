// The exchanges' results as the window's texts and as plain values, and the cause they make.
#include "cli/commands.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "cli/open_watching_port.h"
#include "cli/reply_values.h"
#include "exchanges/connect_exchange.h"
#include "exchanges/port_search.h"
#include "exchanges/print_job.h"
#include "exchanges/print_job_summary.h"
#include "exchanges/short_command.h"
#include "link/hex_text.h"
#include "link/port_failure_text.h"
#include "printing/print_text.h"
#include "printing/utf8_text.h"

namespace tarvel::cli {
namespace {

using Clock = std::chrono::steady_clock;

const char *const kIncompleteReplyText = "ответ ФР неполный";

// Times the exchange and stamps the host's clock at its end, however the command returns.
class ExchangeTimer {
public:
    explicit ExchangeTimer(RunResult &result) : result_(result), start_(Clock::now()) {}
    ~ExchangeTimer() {
        result_.elapsedSeconds = std::chrono::duration<double>(Clock::now() - start_).count();
        result_.checkedAt = static_cast<std::int64_t>(std::time(nullptr));
    }
    ExchangeTimer(const ExchangeTimer &) = delete;
    ExchangeTimer &operator=(const ExchangeTimer &) = delete;

private:
    RunResult &result_;
    Clock::time_point start_;
};

RunResult startResult(Command command, const LinkSetup &setup) {
    RunResult result;
    result.command = command;
    result.port = setup.portName;
    result.speed = static_cast<int>(setup.speed);
    return result;
}

// What the probe alone says when no reply followed.
void failByProbe(RunResult &result, ProbeAnswer probe) {
    if (probe == ProbeAnswer::Busy)
        result.fail(Cause::RegisterBusy, "ФР занят");
    else
        result.fail(Cause::NoLink, "ФР не отвечает");
}

// The cause of a reply, with its words: the result text, or what went wrong on the line.
void failByReply(RunResult &result, const ReplyValues &reply, bool answerIsEnough) {
    const Cause cause = replyCause(reply, answerIsEnough);
    switch (cause) {
    case Cause::None:
        return;
    case Cause::RegisterBusy:
    case Cause::NoLink:
        if (!reply.ran) return failByProbe(result, reply.probe);
        return result.fail(cause, reply.resultText.value_or("ФР не отвечает"));
    case Cause::IncompleteReply:
        result.messages.push_back(kIncompleteReplyText);
        return result.fail(cause, kIncompleteReplyText);
    case Cause::FrameRefused:
        return result.fail(cause, kLineRefusedText);
    default:
        return result.fail(cause, reply.resultText.value_or(""));
    }
}

// The port closed by itself during the run (a server that ended the connection, a device pulled
// out): the line is gone, not the register silent, and the server's own words say why.
void failByLinkLoss(RunResult &result, const SerialPort &port, const LinkSetup &setup) {
    const LinkLoss loss = port.linkLoss();
    if (loss.kind == LinkLoss::Kind::None) return;
    const std::string text = linkLossWords(loss, setup.portName).sentence;
    result.messages.push_back(text);
    result.fail(Cause::PortError, text);
}

void markStopped(RunResult &result, bool stopped) {
    result.stopped = stopped;
    if (stopped) result.fail(Cause::Stopped, "Обмен остановлен.");
}

// Opens the port for a query or a print job; on failure says why. A network port's connect
// waits on its server for up to seconds: Ctrl+C, SIGTERM and --timeout wake it at once, as
// they wake the exchange after it.
bool openPort(SerialPort &port, const LinkSetup &setup, const ExchangeContext &context,
              RunResult &result) {
    if (port.Connected()) port.Disconnect();
    port.setPortName(setup.portName);
    port.setBaudRateValue(setup.speed);
    port.setStopSignal(context.stop);
    const bool opened = port.Connect();
    port.setStopSignal(nullptr);
    result.opened = opened;
    if (opened) {
        // A tcp:// port's notice that only the server sets the speed, said once on stderr.
        if (!port.lastOpenFailure().notice.empty())
            result.messages.push_back(port.lastOpenFailure().notice);
        return true;
    }
    if (port.lastOpenFailure().kind == PortOpenFailure::Kind::Stopped || context.stopRequested()) {
        // The operator's own stop is no fault of the port's.
        result.lines.push_back(kExchangeStoppedText);
        markStopped(result, true);
        return false;
    }
    const std::string failure =
        portFailureText(port.lastOpenFailure(), setup.portName, setup.speed);
    result.messages.push_back(failure);
    result.fail(openFailureCause(port.lastOpenFailure()), failure);
    result.lines.push_back("Нет связи");
    return false;
}

// The status query's lines in the text form: the memo, panel 1's result text, the caption.
void addStatusLines(RunResult &result, const ShortCommandResult &status) {
    if (!status.ran) return;
    result.lines.insert(result.lines.end(), status.memoLines.begin(), status.memoLines.end());
    result.lines.push_back(terminalResultText(status.resultCode));
    if (status.caption) result.lines.push_back(*status.caption);
}

// The probe's text when the register did not take the command: panel 1 of a connect.
std::string probePanelText(ProbeAnswer probe, const LinkSetup &setup) {
    return probe == ProbeAnswer::Busy ? "ФР занят.Скорость - " + setup.speedText : "Нет связи";
}

RunResult runQuery(SerialPort &port, const LinkSetup &setup, const ExchangeContext &context,
                   bool modeQuery) {
    RunResult result = startResult(modeQuery ? Command::Mode : Command::Status, setup);
    const ExchangeTimer timer(result);
    if (!openPort(port, setup, context, result)) return result;
    const ShortCommandResult reply = modeQuery ? runModeQuery(port, setup.password, context)
                                               : runStatusQuery(port, setup.password, context);
    result.probeAnswer = reply.probeAnswer;
    if (modeQuery) {
        // The reply byte is the mode: shown as the mode's text, never as a result code.
        result.mode = modeValues(reply);
        failByReply(result, *result.mode, true);
        if (reply.ran) {
            if (!reply.mode)
                result.lines.push_back(terminalResultText(reply.resultCode));
            else
                result.lines.push_back(
                    result.mode->modeText.value_or("Неизвестный режим " + byteToHex(*reply.mode)));
        }
    } else {
        result.status = statusValues(reply);
        failByReply(result, *result.status, false);
        addStatusLines(result, reply);
    }
    if (reply.stopped)
        result.lines.push_back(kExchangeStoppedText);
    else if (!reply.ran)
        result.lines.push_back(probePanelText(reply.probe, setup));
    failByLinkLoss(result, port, setup);
    markStopped(result, reply.stopped);
    return result;
}

} // namespace

Cause openFailureCause(const PortOpenFailure &failure) {
    using Kind = PortOpenFailure::Kind;
    switch (failure.kind) {
    case Kind::None:
        return Cause::None;
    case Kind::NoSuchPort:
        return Cause::PortMissing;
    case Kind::NotATerminal:
        return Cause::NotASerialLine;
    case Kind::Busy:
        return Cause::PortBusy;
    case Kind::PermissionDenied:
        return Cause::PortDenied;
    case Kind::BadSpeed:
        return Cause::Usage;
    case Kind::System:
        return Cause::PortError;
    // A network port: a typed address that is none is a missing port; a server that cannot be
    // reached or will not set the line is the port's error (both exit 69).
    case Kind::BadAddress:
        return Cause::PortMissing;
    case Kind::HostNotFound:
    case Kind::ConnectionRefused:
    case Kind::TimedOut:
    case Kind::ConnectionReset:
    case Kind::NotRfc2217:
    case Kind::LineRefused:
    case Kind::NetworkUnsupported:
        return Cause::PortError;
    case Kind::Stopped:
        return Cause::Stopped;
    }
    return Cause::PortError;
}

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

RunResult runConnectCommand(SerialPort &port, const LinkSetup &setup,
                            const ExchangeContext &context) {
    RunResult result = startResult(Command::Connect, setup);
    const ExchangeTimer timer(result);
    const ConnectResult connect = runConnect(port,
                                             {.portName = setup.portName,
                                              .speed = setup.speed,
                                              .speedText = setup.speedText,
                                              .password = setup.password},
                                             context);
    result.opened = connect.opened;
    result.panel = connect.panel1;
    result.lines.push_back(*result.panel);
    if (connect.opened && !connect.openFailure.notice.empty())
        result.messages.push_back(connect.openFailure.notice);
    if (!connect.opened) {
        const std::string failure =
            portFailureText(connect.openFailure, setup.portName, setup.speed);
        result.messages.push_back(failure);
        result.fail(openFailureCause(connect.openFailure), failure);
        markStopped(result, connect.stopped);
        return result;
    }
    result.probeAnswer = connect.probeAnswer;
    if (connect.status) {
        result.status = statusValues(*connect.status);
        failByReply(result, *result.status, false);
        addStatusLines(result, *connect.status);
    } else {
        // Ready, yet no status query ran: only a stop can do that, and it is marked below.
        if (connect.probe != ProbeAnswer::Ready) failByProbe(result, connect.probe);
    }
    failByLinkLoss(result, port, setup);
    markStopped(result, connect.stopped);
    return result;
}

RunResult runSearchCommand(SerialPort &port, const LinkSetup &setup,
                           const ExchangeContext &context) {
    RunResult result;
    result.command = Command::Search;
    const ExchangeTimer timer(result);
    OpenWatchingPort watched(port);
    const PortSearchResult search = runPortSearch(watched, setup.password, context);
    for (const auto &[name, failure] : watched.failures()) {
        const std::string text = portFailureText(failure, name, 0);
        result.failures.push_back({name, openFailureCause(failure), text});
        // Names with no device behind them are the search's everyday case: JSON lists them,
        // standard error only what an operator can act on (busy, no permission).
        if (failure.kind != PortOpenFailure::Kind::NoSuchPort) result.messages.push_back(text);
    }
    result.found = search.found;
    result.probeAnswer = search.probeAnswer;
    result.panel = search.panel1;
    if (search.found) {
        result.port = search.port;
        result.speed = std::stoi(search.speed);
    }
    if (!search.panel0.empty()) result.lines.push_back(search.panel0);
    result.lines.push_back(*result.panel);
    if (!search.found) {
        result.fail(Cause::NoLink, search.panel1);
    } else if (search.probe == ProbeAnswer::Busy || !search.status) {
        failByProbe(result, search.probe == ProbeAnswer::Ready ? ProbeAnswer::None : search.probe);
    } else {
        result.status = statusValues(*search.status);
        failByReply(result, *result.status, false);
        addStatusLines(result, *search.status);
    }
    markStopped(result, search.stopped);
    return result;
}

RunResult runStatusCommand(SerialPort &port, const LinkSetup &setup,
                           const ExchangeContext &context) {
    return runQuery(port, setup, context, false);
}

RunResult runModeCommand(SerialPort &port, const LinkSetup &setup, const ExchangeContext &context) {
    return runQuery(port, setup, context, true);
}

RunResult runPrintCommand(SerialPort &port, const LinkSetup &setup,
                          const std::vector<std::string> &lines, const ExchangeContext &context) {
    RunResult result = startResult(Command::Print, setup);
    result.total = static_cast<int>(lines.size());
    result.sent = 0;
    const ExchangeTimer timer(result);
    if (!openPort(port, setup, context, result)) return result;
    const PrintJobResult job = runPrintJob(port, lines, setup.password, context);
    // The job checks the lines again before it sends anything; the receipt was checked already,
    // so this only happens to a line the check let through.
    if (job.refused) {
        result.fail(Cause::BadInput, unprintableText(*job.refused));
        result.messages.push_back(result.message);
        return result;
    }
    Cause worst = Cause::None;
    std::optional<std::size_t> worstLine;
    for (std::size_t i = 0; i < job.lines.size(); ++i) {
        const PrintedLine &line = job.lines[i];
        PrintedLineValues values;
        values.number = static_cast<int>(i + 1);
        values.text = cp1251ToUtf8(lines[i]);
        values.reply = printedLineValues(line);
        values.printed = lineCountsAsPrinted(job, i);
        result.receipt.push_back(std::move(values));
        // The worst line decides: no link over any result code, a result code over busy.
        const Cause cause = replyCause(result.receipt.back().reply);
        if (outranks(cause, worst)) worst = cause, worstLine = i;
        if (line.sent)
            result.lines.push_back(line.refused ? kLineRefusedText
                                                : terminalResultText(line.resultCode));
    }
    // Counted as the register took them: a line it acknowledged is on the receipt, also when
    // the reply after it was cut; one whose reply never came is not known to be.
    const PrintJobSummary summary = summarizePrintJob(job, result.total.value_or(0));
    result.sent = summary.printed;
    if (!job.lines.empty()) result.probeAnswer = job.lines.front().probeAnswer;
    if (worstLine) {
        failByReply(result, result.receipt[*worstLine].reply, false);
        result.failedLine = static_cast<int>(*worstLine) + 1;
    }
    // A job that did not print everything ends with one line saying how far it got and why, so
    // a batch file that reads only the output does not take it for success.
    result.closingMessage = summary.text;
    failByLinkLoss(result, port, setup);
    markStopped(result, job.stopped);
    return result;
}

} // namespace tarvel::cli
