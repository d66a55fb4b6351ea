// tarvel-cli: the register's exchanges from a terminal, for SSH sessions and scripts.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/interrupts.h"
#include "cli/receipt_input.h"
#include "cli/stored_settings.h"
#include "cli/utf8_text.h"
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
    CliOptions options;
    try {
        options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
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

    if (options.trace)
        std::cerr << "tarvel-cli: --trace: журнал обмена в этой сборке ещё не записывается, файл «"
                  << *options.trace << "» не создан\n";

    const StoredSettings stored = loadStoredSettings();
    if (!stored.problem.empty())
        std::cerr << "tarvel-cli: " << stored.problem << "; беру значения по умолчанию\n";
    PortNameContext names = portNameContextFromEnvironment();
    names.mapping = stored.portMapping;
    TCommPortDriver driver;
    driver.setPortNameContext(names);

    if (options.command == Command::Ports) {
        const CommandReport report = runPortsCommand(driver, names);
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
        if (!input.error.empty()) {
            std::cerr << "tarvel-cli: " << input.error << '\n';
            return kExitNoInput;
        }
        lines = std::move(input.lines);
    }

    StopSignal stop;
    std::atomic<bool> stopAfterLine{false};
    const bool printing = options.command == Command::Print;
    ExchangeContext context;
    context.stop = &stop;
    context.stopAfterLine = printing ? &stopAfterLine : nullptr;
    if (!options.quiet)
        context.onProgress = [](const ExchangeProgress &progress) {
            const std::string text = progressText(progress);
            if (!text.empty()) std::cerr << text << std::endl;
        };

    CommandReport report;
    {
        InterruptHandling interrupts(stop, printing ? &stopAfterLine : nullptr);
        switch (options.command) {
        case Command::Connect: report = runConnectCommand(driver, setup, context); break;
        case Command::Search: report = runSearchCommand(driver, setup, context); break;
        case Command::Status: report = runStatusCommand(driver, setup, context); break;
        case Command::Mode: report = runModeCommand(driver, setup, context); break;
        case Command::Print: report = runPrintCommand(driver, setup, lines, context); break;
        case Command::Ports: break;
        }
        driver.Disconnect();
    }
    printReport(report, options.json);
    return report.exitStatus;
}
