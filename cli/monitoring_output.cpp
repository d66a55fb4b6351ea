// The monitoring forms' output and exit statuses.
#include "cli/monitoring_output.h"

#include <iostream>

#include "cli/atomic_file.h"
#include "cli/nagios_format.h"
#include "cli/prometheus_format.h"
#include "cli/zabbix_lld.h"
#include "link/port_inventory.h"

namespace tarvel::cli {
namespace {

constexpr int kExitOutputError = 74;  // EX_IOERR: standard output could not be written
constexpr int kExitCannotCreate = 73; // EX_CANTCREAT: the --output file could not be written

// A monitoring system must not read a cut line as the answer: a failed write is an error.
int finishStdout(int status) {
    std::cout.flush();
    if (std::cout) return status;
    std::cerr << "tarvel-cli: стандартный вывод не записан\n";
    return kExitOutputError;
}

} // namespace

int printStatusCheck(const StatusCheck &check, const CliOptions &options) {
    if (options.format == OutputFormat::Nagios) {
        std::cout << nagiosLine(check) << '\n';
        return finishStdout(nagiosStatus(check.exitStatus));
    }
    const std::string text = prometheusText(check);
    if (!options.output) {
        std::cout << text;
        return finishStdout(check.exitStatus);
    }
    if (const std::string failure = writeFileAtomically(*options.output, text); !failure.empty()) {
        std::cerr << "tarvel-cli: --output: " << failure << '\n';
        return kExitCannotCreate;
    }
    return check.exitStatus;
}

int nagiosUsageError(const std::string &message) {
    std::cerr << "tarvel-cli: " << message << '\n';
    std::cout << nagiosUnknownLine(message) << '\n';
    finishStdout(kNagiosUnknown);
    return kNagiosUnknown;
}

int printZabbixDiscovery(const PortNameContext &names) {
    std::cout << zabbixDiscoveryJson(describePorts(names)) << '\n';
    return finishStdout(0);
}

} // namespace tarvel::cli
