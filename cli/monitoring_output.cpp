// The monitoring forms' output and exit statuses.
#include "cli/monitoring_output.h"

#include <ctime>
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

// The file a textfile collector reads is small; anything larger is not one of ours.
constexpr std::size_t kPreviousFileLimit = 1 << 20;

} // namespace

int writePrometheusFile(const RunResult &result, const std::string &output) {
    const std::filesystem::path file = platform::pathFromUtf8(output);
    // The last success outlives failed checks: it is carried over from the file being replaced,
    // read only where it is that file itself: a symlink (another user's in /tmp, say, to a file
    // only root may read) is never opened for it.
    const platform::ReadResult previous =
        platform::readRegularFile(file, kPreviousFileLimit, platform::Links::DoNotFollow);
    const std::optional<std::int64_t> lastSuccess =
        previous.error ? std::nullopt : lastSuccessIn(previous.bytes, result.port.value_or(""));
    const std::string text =
        prometheusText(result, static_cast<std::int64_t>(std::time(nullptr)), lastSuccess);
    // node_exporter's textfile collector may read the file at any moment: whole or nothing.
    if (const platform::FileError error =
            platform::replaceFile(file, text, platform::ReplaceWay::WholeOrNothing)) {
        std::cerr << "tarvel-cli: --output: "
                  << platform::escapeControls(platform::displayName(file))
                  << " не записан: " << platform::fileErrorReason(error) << '\n';
        return kExitCantCreate;
    }
    return kExitOk;
}

int writeMonitoringResult(const RunResult &result, const CliOptions &options) {
    for (const std::string &message : result.messages)
        messageStream() << "tarvel-cli: " << platform::escapeControls(message) << '\n';
    switch (options.format) {
    case OutputFormat::Nagios: {
        std::cout << nagiosLine(result) << '\n';
        // A plugin's exit status is its state, and nothing else: a failed write is UNKNOWN.
        const NagiosStatus state = nagiosState(result);
        return finishStdout(state) == kExitIoError ? kNagiosUnknown : state;
    }
    case OutputFormat::ZabbixDiscovery: {
        // No serial port on the machine is an empty list, not an error: the discovery rule
        // stays supported and simply finds nothing. A refused run has no list at all.
        const bool listed = result.probed.has_value();
        if (listed) std::cout << zabbixDiscoveryJson(result.ports) << '\n';
        const bool noneFound = listed && result.cause == Cause::PortMissing;
        return finishStdout(noneFound ? kExitOk : result.exitStatus());
    }
    default:
        break;
    }
    if (!options.output) {
        std::cout << prometheusText(result, static_cast<std::int64_t>(std::time(nullptr)));
        return finishStdout(result.exitStatus());
    }
    const int written = writePrometheusFile(result, *options.output);
    if (written != kExitOk) return written;
    // Nothing is written to standard output, but a closed one is still not what was asked.
    return finishStdout(result.exitStatus());
}

int nagiosUsageError(const std::string &message) {
    std::cerr << "tarvel-cli: " << platform::escapeControls(message) << '\n';
    std::cout << nagiosUnknownLine(message) << '\n';
    finishStdout(kNagiosUnknown);
    return kNagiosUnknown;
}

} // namespace tarvel::cli
