// The monitoring forms' output and exit statuses.
#include "cli/monitoring_output.h"

#include <iostream>

#include "cli/nagios_format.h"
#include "cli/prometheus_format.h"
#include "cli/standard_streams.h"
#include "cli/zabbix_lld.h"
#include "platform/file_io.h"
#include "platform/shown_text.h"

namespace tarvel::cli {
namespace {

// A monitoring system must not read a cut line as the answer: a failed write is an error.
int finishStdout(int status) {
    const std::string failure = finishStandardOutput();
    if (failure.empty()) return status;
    std::cerr << "tarvel-cli: " << failure << '\n';
    return kExitIoError;
}

} // namespace

int writeMonitoringResult(const RunResult &result, const CliOptions &options) {
    for (const std::string &message : result.messages)
        std::cerr << "tarvel-cli: " << message << '\n';
    switch (options.format) {
    case OutputFormat::Nagios:
        std::cout << nagiosLine(result) << '\n';
        return finishStdout(nagiosStatus(result.exitStatus()));
    case OutputFormat::ZabbixDiscovery:
        // A refused command line has no ports to discover: it is reported like any other.
        if (result.cause == Cause::None) std::cout << zabbixDiscoveryJson(result.ports) << '\n';
        return finishStdout(result.exitStatus());
    default:
        break;
    }
    const std::string text = prometheusText(result);
    if (!options.output) {
        std::cout << text;
        return finishStdout(result.exitStatus());
    }
    // node_exporter's textfile collector may read the file at any moment: whole or nothing.
    const std::filesystem::path file = platform::pathFromUtf8(*options.output);
    if (const platform::FileError error =
            platform::replaceFile(file, text, platform::ReplaceWay::WholeOrNothing)) {
        std::cerr << "tarvel-cli: --output: "
                  << platform::escapeControls(platform::displayName(file))
                  << " не записан: " << platform::fileErrorReason(error) << '\n';
        return kExitCantCreate;
    }
    return result.exitStatus();
}

int nagiosUsageError(const std::string &message) {
    std::cerr << "tarvel-cli: " << message << '\n';
    std::cout << nagiosUnknownLine(message) << '\n';
    finishStdout(kNagiosUnknown);
    return kNagiosUnknown;
}

} // namespace tarvel::cli
