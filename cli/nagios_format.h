// The status check as a Nagios/Icinga plugin reports it: one line, and the plugin's status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/run_result.h"

namespace tarvel::cli {

enum NagiosStatus : int {
    kNagiosOk = 0,
    kNagiosWarning = 1,
    kNagiosCritical = 2,
    kNagiosUnknown = 3
};

// The tool's exit status as a plugin state: the register's answers are OK or WARNING, a link
// that is not there is CRITICAL, and a check that could not be made as asked is UNKNOWN.
NagiosStatus nagiosStatus(int exitStatus);

// The plugin state of a check: its exit status's, except that a register whose mode blocks
// sales is CRITICAL.
NagiosStatus nagiosState(const RunResult &result);

// "TARVEL OK - ФР готов, режим 01 | time=0.041s;;;0"
std::string nagiosLine(const RunResult &result);

// The line for a check that did not run: a usage error or a settings problem.
std::string nagiosUnknownLine(const std::string &message);

// Whether the command line asks for the Nagios form, looked up before it is parsed so that a
// usage error is still reported as UNKNOWN.
bool asksForNagios(const std::vector<std::string> &arguments);

} // namespace tarvel::cli
