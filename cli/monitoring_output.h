// Where the monitoring forms go: standard output, or the Prometheus file; and the status the
// tool then exits with.
#pragma once

#include <string>

#include "cli/cli_options.h"
#include "cli/run_result.h"

namespace tarvel::cli {

// Writes `result` in the monitoring form `options` asks for and returns the exit status: the
// result's own for Prometheus and Zabbix (0 for a discovery that finds no port; 73 when the
// --output file cannot be written, 74 when standard output fails), the plugin state for Nagios (0
// to 3, UNKNOWN when standard output fails).
int writeMonitoringResult(const RunResult &result, const CliOptions &options);

// Replaces the Prometheus file `output` (UTF-8 path) with `result`, carrying the last success
// over from the file it replaces. Returns 0, or 73 when the file cannot be written (said on
// standard error).
int writePrometheusFile(const RunResult &result, const std::string &output);

// A command line that cannot be read, in the Nagios form: "TARVEL UNKNOWN - …" on standard
// output, the reason on standard error; returns 3.
int nagiosUsageError(const std::string &message);

} // namespace tarvel::cli
