// tarvel-cli: the register's exchanges from a terminal, for SSH sessions and scripts.
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/blocked_stop.h"
#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/interrupts.h"
#include "cli/json_output.h"
#include "cli/monitoring_output.h"
#include "cli/nagios_format.h"
#include "cli/password_source.h"
#include "cli/receipt_input.h"
#include "cli/run_deadline.h"
#include "cli/standard_streams.h"
#include "cli/test_timings.h"
#include "exchanges/log/exchange_log.h"
#include "exchanges/log/recording_port.h"
#include "exchanges/log/trace_file.h"
#include "link/hex_text.h"
#include "link/network_port_name.h"
#include "link/port_choices.h"
#include "link/port_failure_text.h"
#include "link/port_holder.h"
#include "link/speed_text.h"
#include "link/stop_signal.h"
#include "platform/file_io.h"
#include "platform/local_time.h"
#include "platform/shown_text.h"
#include "printing/utf8_text.h"
#include "settings/stored_settings.h"
#include "version.h"

using namespace tarvel;
using namespace tarvel::cli;
using tarvel::settings::StoredSettings;

namespace {

// What reaches the terminal from outside (port names, file names, the register's words) shows
// its control characters escaped: a name cannot move the cursor or forge a line.
std::string shown(const std::string &text) {
    return platform::escapeControls(text);
}

// The run's monitoring form, when it asks for one: every result, refusals included, is then
// written in that form.
const CliOptions *monitoringForm = nullptr;

// --ascii: the JSON object with every character past ASCII escaped.
bool asciiJson = false;
// The port the run is about, once known: a refusal names it too, so that its metrics stay the
// register's one series.
std::optional<std::string> runPort;

// A refusal of what the command line or the settings file says, before any port is touched.
struct Refusal {
    Cause cause;
    std::string message;
};

// Writes the run's result in the form asked for and checks that it reached standard output.
// Returns the exit status: the result's, or EX_IOERR when standard output failed.
// A machine's form (--json, zabbix-lld) writes its JSON alone unless --verbose asks for more.
bool jsonAlone(bool json, std::optional<OutputFormat> format, bool verbose) {
    return (json || format == OutputFormat::ZabbixDiscovery) && !verbose;
}

int writeResult(const RunResult &result, bool json) {
    if (monitoringForm) return writeMonitoringResult(result, *monitoringForm);
    for (const std::string &message : result.messages)
        messageStream() << "tarvel-cli: " << shown(message) << '\n';
    if (!result.closingMessage.empty())
        messageStream() << "tarvel-cli: " << shown(result.closingMessage) << '\n';
    if (json) {
        std::cout << runResultJson(result, asciiJson) << '\n';
    } else {
        for (const std::string &line : result.lines)
            std::cout << shown(line) << '\n';
    }
    const std::string failure = finishStandardOutput();
    if (failure.empty()) return result.exitStatus();
    std::cerr << "tarvel-cli: " << failure << '\n';
    return kExitIoError;
}

int refuse(std::optional<Command> command, const Refusal &refusal, bool json) {
    RunResult result;
    result.command = command;
    result.port = runPort;
    result.fail(refusal.cause, refusal.message);
    messageStream() << "tarvel-cli: " << shown(refusal.message) << '\n';
    if (refusal.cause == Cause::Usage) messageStream() << "Подробнее: tarvel-cli --help\n";
    return writeResult(result, json);
}

// The password's text: --password or --password-file (never both), else TARVEL_PASSWORD, else
// what the window stored. A source that holds no password is a usage error.
std::string passwordText(const CliOptions &options, const StoredSettings &stored) {
    if (options.password) return *options.password;
    const PasswordText given =
        options.passwordFile ? passwordFromFile(*options.passwordFile) : passwordFromEnvironment();
    if (!given.problem.empty()) throw Refusal{Cause::Usage, given.problem};
    return given.text.value_or(stored.password);
}

// The port, speed and password: the command line's, else what the window stored. A bad value
// typed is a usage error; a bad value stored is the settings' (EX_CONFIG), named by its place.
LinkSetup linkSetup(const CliOptions &options, const StoredSettings &stored) {
    LinkSetup setup;
    setup.portName = options.port.value_or(stored.port.value_or(std::string(kDefaultPort)));
    if (setup.portName.empty()) {
        if (options.port) throw Refusal{Cause::Usage, "--port: пустое имя порта"};
        throw Refusal{Cause::BadSettings,
                      "пустое имя порта: " + settings::storedValuePlace("Port", "prt")};
    }
    // A network address mistyped is the command line's fault (or the settings'), not a port
    // that is missing: a monitoring check must say UNKNOWN for it, not CRITICAL.
    if (isNetworkPortName(setup.portName) && !parseNetworkPortName(setup.portName)) {
        PortOpenFailure failure;
        failure.kind = PortOpenFailure::Kind::BadAddress;
        const std::string what = portFailureWords(failure, setup.portName, 0).sentence;
        if (options.port) throw Refusal{Cause::Usage, "--port: " + what};
        throw Refusal{Cause::BadSettings, settings::storedValuePlace("Port", "prt") + ": " + what};
    }
    setup.password = passwordByte(utf8ToCp1251(passwordText(options, stored)));
    // The search tries every speed itself and never reads one.
    if (options.command == Command::Search) return setup;
    setup.speedText = options.speed.value_or(stored.speed.value_or(std::string(kDefaultSpeed)));
    const Cause cause = options.speed ? Cause::Usage : Cause::BadSettings;
    const std::string source =
        options.speed ? "--speed" : "скорость, " + settings::storedValuePlace("Skor", "skt");
    const std::optional<std::uint32_t> speed = lineSpeedFromText(setup.speedText);
    if (!speed) throw Refusal{cause, source + ": «" + setup.speedText + "» — не целое число"};
    // A script's typo must not reach the port as a wrapped-round speed.
    if (!isLineSpeed(*speed))
        throw Refusal{cause, source + ": «" + setup.speedText + "» — не скорость"};
    setup.speed = *speed;
    return setup;
}

// The trace of "--trace FILE" ("-": standard error) while it is attached; its last step is
// written and it is detached however the command ends.
class TraceAttachment {
public:
    TraceAttachment(ExchangeLog &log, std::unique_ptr<TraceFile> file)
        : log_(log), file_(std::move(file)) {
        if (file_) log_.attach(*file_);
    }
    ~TraceAttachment() {
        if (!file_) return;
        log_.flush();
        log_.detach(*file_);
    }
    TraceAttachment(const TraceAttachment &) = delete;
    TraceAttachment &operator=(const TraceAttachment &) = delete;

private:
    ExchangeLog &log_;
    std::unique_ptr<TraceFile> file_;
};

// The deadline passed while the run could not be woken (a receipt still arriving on a pipe):
// the result is written from the deadline's thread and the process ends there.
[[noreturn]] void endAtDeadline(std::optional<Command> command, bool json) {
    RunResult result;
    result.command = command;
    result.stopped = true;
    result.fail(Cause::Timeout, "Время работы (--timeout) истекло");
    messageStream() << "tarvel-cli: " << result.message << '\n';
    if (json) std::cout << runResultJson(result, asciiJson) << '\n';
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(kExitTimeout);
}

// A stop signal came while the receipt was still being read: nothing was sent, and the run
// ends as that signal would, after writing its result.
[[noreturn]] void endAtSignal(std::optional<Command> command, bool json, int signalNumber) {
    RunResult result;
    result.command = command;
    result.port = runPort;
    result.stopped = true;
    result.signalNumber = signalNumber;
    result.fail(Cause::Stopped, "Обмен остановлен.");
    const int status = writeResult(result, json);
    std::fflush(nullptr);
    reraiseSignal(signalNumber);
    std::_Exit(status == kExitIoError ? status : result.exitStatus());
}

int run(const CliOptions &options) {
    StopSignal stop;
    RunDeadline deadline(options.timeout.value_or(0), stop);
    const std::optional<Command> command = options.command;
    const bool json = options.json;
    if (options.format != OutputFormat::Text) monitoringForm = &options;
    const StoredSettings stored = settings::loadStoredSettings();
    if (options.command != Command::Ports && options.command != Command::Search)
        runPort = options.port.value_or(stored.port.value_or(std::string(kDefaultPort)));

    // The register's timings; tests that only wait out a time-out shorten them.
    LineTimings timings;
    if (const char *text = std::getenv("TARVEL_LINE_TIMINGS"); text && *text) {
        const std::optional<LineTimings> shortened = parseLineTimings(text);
        if (!shortened)
            return refuse(command,
                          {Cause::Usage, std::string("TARVEL_LINE_TIMINGS: не понимаю «") + text +
                                             "», нужно например input=20,search=10"},
                          json);
        timings = *shortened;
    }

    if (!stored.problem.empty())
        messageStream() << "tarvel-cli: "
                        << shown("файл настроек «" + stored.source +
                                 "» не прочитан: " + stored.problem)
                        << "; беру значения по умолчанию\n";
    PortNameContext names = portNameContextFromEnvironment();
    names.mapping = stored.portMapping;
    names.networkTimeoutMs = stored.networkTimeoutMs;
    LinkSetup setup;
    std::vector<std::string> lines;
    if (options.command != Command::Ports) {
        try {
            setup = linkSetup(options, stored);
        } catch (const Refusal &refusal) {
            return refuse(command, refusal, json);
        }
        if (options.command == Command::Print) {
            deadline.setBlockedHandler([command, json] { endAtDeadline(command, json); });
            ReceiptInput input;
            int lateSignal = 0;
            {
                const StopWhileBlocked watch([command, json](int signalNumber) {
                    endAtSignal(command, json, signalNumber);
                });
                input = readReceipt(options.file, options.encoding);
                lateSignal = watch.signalNumber();
            }
            deadline.setBlockedHandler({});
            if (lateSignal != 0) endAtSignal(command, json, lateSignal);
            if (!input.encodingNote.empty() && !options.quiet)
                messageStream() << "tarvel-cli: " << shown(input.encodingNote) << '\n';
            // Nothing is sent, and the port is not even opened, for a receipt that cannot be
            // printed as written.
            if (!input.error.empty())
                return refuse(
                    command, {input.refused ? Cause::BadInput : Cause::NoInput, input.error}, json);
            lines = std::move(input.lines);
        }
    }

    // Appended as the exchange goes, password masked, as the window's "--trace FILE"; opened
    // only once the command line holds, so a refused command creates no file.
    std::unique_ptr<TraceFile> traceFile;
    if (options.trace) {
        if (*options.trace == "-") {
            traceFile = std::make_unique<TraceFile>(stderr);
        } else {
            traceFile = std::make_unique<TraceFile>(platform::pathFromUtf8(*options.trace));
            if (!traceFile->isOpen())
                return refuse(
                    command,
                    {Cause::TraceFile, "--trace: файл журнала не открыт: " + traceFile->error()},
                    json);
        }
        // The first failed write is told once; the exchange goes on without the trace.
        traceFile->onWriteFailure([](const std::string &reason) {
            messageStream() << "tarvel-cli: --trace: журнал обмена больше не пишется: " << reason
                            << std::endl;
        });
        traceFile->writeText(
            traceHeader("tarvel-cli " TARVEL_VERSION, platform::localDateTimeText()));
    }

    PortHolder driver;
    driver.setPortNameContext(names);
    driver.setTimings(timings);
    // Every exchange goes through the recorder; while no trace listens it only passes on.
    ExchangeLog log;
    RecordingPort port(driver, log, driver.timings());
    const TraceAttachment trace(log, std::move(traceFile));

    std::atomic<bool> stopAfterLine{false};
    const bool printing = options.command == Command::Print;
    ExchangeContext context;
    context.timings = timings;
    context.stop = &stop;
    context.stopAfterLine = printing ? &stopAfterLine : nullptr;
    std::function<void(const ExchangeProgress &)> showProgress;
    // Progress is for a person watching: cron and scripts get none unless they ask.
    if (!options.quiet && (options.progress || standardErrorIsTerminal()))
        showProgress = [](const ExchangeProgress &progress) {
            const std::string text = progressText(progress);
            if (!text.empty()) std::cerr << shown(text) << std::endl;
        };
    context.onProgress = withLogHeadings(log, std::move(showProgress));

    RunResult result;
    int signalNumber = 0;
    {
        InterruptHandling interrupts(stop, printing ? &stopAfterLine : nullptr);
        if (printing)
            context.onProgress = [&interrupts, report = std::move(context.onProgress)](
                                     const ExchangeProgress &progress) {
                if (progress.kind == ExchangeProgress::Kind::PrintLine) interrupts.lineBegins();
                report(progress);
            };
        switch (options.command) {
        case Command::Ports:
            result = runPortsCommand(port, names, options.probe);
            break;
        case Command::Connect:
            result = runConnectCommand(port, setup, context);
            break;
        case Command::Search:
            result = runSearchCommand(port, setup, context);
            break;
        case Command::Status:
            result = runStatusCommand(port, setup, context);
            break;
        case Command::Mode:
            result = runModeCommand(port, setup, context);
            break;
        case Command::Print:
            result = runPrintCommand(port, setup, lines, context);
            break;
        }
        port.Disconnect();
        log.flush();
        signalNumber = interrupts.signalNumber();
    }
    if (deadline.expired()) {
        result.stopped = true;
        result.fail(Cause::Timeout, "Время работы (--timeout) истекло");
        result.messages.push_back(result.message);
    } else if (signalNumber != 0) {
        result.stopped = true;
        if (result.cause != Cause::Stopped) result.fail(Cause::Stopped, "Обмен остановлен.");
        result.signalNumber = signalNumber;
    }
    const int status = writeResult(result, json);
    // Stopped by a signal: the port is closed and the result written; now end as the signal
    // would have, so that a calling shell sees it (and a loop of runs ends on Ctrl+C). A Nagios
    // plugin ends with its state alone, UNKNOWN.
    if (signalNumber != 0 && !deadline.expired() && options.format != OutputFormat::Nagios)
        reraiseSignal(signalNumber);
    return status;
}

} // namespace

int main(int argc, char **argv) {
    reopenClosedStandardStreams();
    prepareConsole();
    CliOptions options;
    const std::vector<std::string> arguments = commandLineArguments(argc, argv);
    if (asksForNagios(arguments)) endEveryRunWithAState();
    try {
        options = parseCommandLine(arguments);
    } catch (const UsageError &error) {
        if (error.format == OutputFormat::Prometheus && error.output) {
            // The metrics file must not keep saying "up" for a run that could not start.
            RunResult refused;
            refused.command = error.command;
            refused.port = error.port.value_or(
                settings::loadStoredSettings().port.value_or(std::string(kDefaultPort)));
            refused.fail(Cause::Usage, error.message);
            writePrometheusFile(refused, *error.output);
        }
        const bool nagios = asksForNagios(arguments);
        keepMessagesOffStandardError(jsonAlone(error.json, error.format, error.verbose));
        chooseRedirectedEncoding("auto", !nagios && !error.json);
        if (nagios) return nagiosUsageError(error.message);
        asciiJson = error.ascii;
        return refuse(error.command, {Cause::Usage, error.message}, error.json);
    }
    // A machine's forms keep their UTF-8 on standard output; the texts follow the console.
    chooseRedirectedEncoding(options.encoding,
                             options.help || options.version ||
                                 (!options.json && options.format == OutputFormat::Text));
    asciiJson = options.ascii;
    keepMessagesOffStandardError(jsonAlone(options.json, options.format, options.verbose));
    if (options.help || options.version) {
        if (options.help)
            std::cout << helpText();
        else
            std::cout << "tarvel-cli " << TARVEL_VERSION << '\n';
        const std::string failure = finishStandardOutput();
        if (failure.empty()) return kExitOk;
        std::cerr << "tarvel-cli: " << failure << '\n';
        return kExitIoError;
    }
    return run(options);
}
