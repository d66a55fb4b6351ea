// tarvel-cli: the register's exchanges from a terminal, for SSH sessions and scripts.
#include <atomic>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/interrupts.h"
#include "cli/receipt_input.h"
#include "cli/stored_settings.h"
#include "printing/utf8_text.h"
#include "exchanges/exchange_log.h"
#include "exchanges/recording_port.h"
#include "exchanges/trace_file.h"
#include "link/comm_port_driver.h"
#include "link/hex_text.h"
#include "link/speed_text.h"
#include "link/stop_signal.h"
#include "version.h"

using namespace tarvel;
using namespace tarvel::cli;

namespace {

int usageError(const std::string &message) {
    std::cerr << "tarvel-cli: " << message << "\nПодробнее: tarvel-cli --help\n";
    return kExitUsage;
}

// The port, speed and password: the command line's, else what the window stored.
LinkSetup linkSetup(const CliOptions &options, const StoredSettings &stored) {
    LinkSetup setup;
    setup.portName = options.port.value_or(stored.port.value_or("COM1"));
    setup.speedText = options.speed.value_or(stored.speed.value_or("115200"));
    const std::string source =
        options.speed ? "--speed" : "скорость в файле настроек " + stored.source;
    const std::optional<std::int32_t> speed = readSpeedText(setup.speedText);
    if (!speed) throw UsageError{source + ": «" + setup.speedText + "» — не целое число"};
    if (*speed <= 0) throw UsageError{source + ": «" + setup.speedText + "» — не скорость"};
    setup.speed = static_cast<std::uint32_t>(*speed);
    // The stored password is taken as the window takes its password box.
    setup.password = passwordByte(utf8ToCp1251(options.password.value_or(stored.password)));
    return setup;
}

// "dd.mm.yyyy hh:mm:ss", local time, as the window heads its trace file.
std::string localTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    char text[32];
    return std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &parts) ? text : "";
}

// The trace file of "--trace FILE" while it is attached; its last step is written and it is
// detached however the command ends.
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

void printReport(const CommandReport &report, bool json) {
    for (const std::string &message : report.messages) std::cerr << "tarvel-cli: " << message << '\n';
    if (json) {
        std::cout << report.json.dump() << '\n';
    } else {
        for (const std::string &line : report.lines) std::cout << line << '\n';
    }
    std::cout.flush();
}

} // namespace

int main(int argc, char **argv) {
    prepareConsole();
    CliOptions options;
    try {
        options = parseCommandLine(commandLineArguments(argc, argv));
    } catch (const UsageError &error) {
        return usageError(error.message);
    }
    if (options.help) {
        std::cout << kHelpText;
        return kExitOk;
    }
    if (options.version) {
        std::cout << "tarvel-cli " << TARVEL_VERSION << '\n';
        return kExitOk;
    }

    // Appended as the exchange goes, password masked, as the window's "--trace FILE".
    std::unique_ptr<TraceFile> traceFile;
    if (options.trace) {
        traceFile = std::make_unique<TraceFile>(*options.trace);
        if (!traceFile->isOpen()) {
            std::cerr << "tarvel-cli: --trace: файл журнала не открыт: " << traceFile->error() << '\n';
            return kExitUsage;
        }
        traceFile->writeText("tarvel-cli " TARVEL_VERSION " — журнал обмена, начат " +
                             localTimeText());
    }

    const StoredSettings stored = loadStoredSettings();
    if (!stored.problem.empty())
        std::cerr << "tarvel-cli: " << stored.problem << "; беру значения по умолчанию\n";
    PortNameContext names = portNameContextFromEnvironment();
    names.mapping = stored.portMapping;
    TCommPortDriver driver;
    driver.setPortNameContext(names);
    // Every exchange goes through the recorder; while no trace file listens it only passes on.
    ExchangeLog log;
    RecordingPort port(driver, log, driver.timings());
    const TraceAttachment trace(log, std::move(traceFile));

    if (options.command == Command::Ports) {
        const CommandReport report = runPortsCommand(port, names);
        printReport(report, options.json);
        return report.exitStatus;
    }

    LinkSetup setup;
    try {
        setup = linkSetup(options, stored);
    } catch (const UsageError &error) {
        return usageError(error.message);
    }

    std::vector<std::string> lines;
    if (options.command == Command::Print) {
        ReceiptInput input = readReceipt(options.file, options.encoding);
        if (!input.encodingNote.empty() && !options.quiet)
            std::cerr << "tarvel-cli: " << input.encodingNote << '\n';
        // Nothing is sent, and the port is not even opened, for a receipt that cannot be
        // printed as written.
        if (!input.error.empty()) {
            std::cerr << "tarvel-cli: " << input.error << '\n';
            return input.refused ? kExitDataError : kExitNoInput;
        }
        lines = std::move(input.lines);
    }

    StopSignal stop;
    std::atomic<bool> stopAfterLine{false};
    const bool printing = options.command == Command::Print;
    ExchangeContext context;
    context.stop = &stop;
    context.stopAfterLine = printing ? &stopAfterLine : nullptr;
    std::function<void(const ExchangeProgress &)> showProgress;
    if (!options.quiet)
        showProgress = [](const ExchangeProgress &progress) {
            const std::string text = progressText(progress);
            if (!text.empty()) std::cerr << text << std::endl;
        };
    context.onProgress = withLogHeadings(log, std::move(showProgress));

    CommandReport report;
    {
        InterruptHandling interrupts(stop, printing ? &stopAfterLine : nullptr);
        switch (options.command) {
        case Command::Connect: report = runConnectCommand(port, setup, context); break;
        case Command::Search: report = runSearchCommand(port, setup, context); break;
        case Command::Status: report = runStatusCommand(port, setup, context); break;
        case Command::Mode: report = runModeCommand(port, setup, context); break;
        case Command::Print: report = runPrintCommand(port, setup, lines, context); break;
        case Command::Ports: break;
        }
        port.Disconnect();
        log.flush();
    }
    printReport(report, options.json);
    return report.exitStatus;
}
