// Where the monitoring forms go: standard output, or the Prometheus file; and the status the
// tool then exits with.
#pragma once

#include <string>

#include "cli/cli_options.h"
#include "cli/status_check.h"
#include "link/port_names.h"

namespace tarvel::cli {

// Prints or writes the check in the form `options` asks for; returns the exit status: the
// check's own for Prometheus (or 73 when --output cannot be written), the plugin state for
// Nagios.
int printStatusCheck(const StatusCheck &check, const CliOptions &options);

// "TARVEL UNKNOWN - …" on standard output, the reason on standard error; returns 3.
int nagiosUsageError(const std::string &message);

// The discovery data of the ports `names` gives, without opening any; returns 0.
int printZabbixDiscovery(const PortNameContext &names);

} // namespace tarvel::cli
