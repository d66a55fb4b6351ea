// The status check in Prometheus's text exposition format, for node_exporter's textfile
// collector (one file per register, rewritten by a timer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/run_result.h"

namespace tarvel::cli {

// Every metric with its HELP and TYPE lines. A failed check still gives tarvel_register_up 0
// and tarvel_check_info with the outcome's code, so an alert can tell "no link" from "busy".
std::string prometheusText(const RunResult &result);

// The register's clock (this machine's local time) minus `hostSeconds` (Unix time); nullopt
// for a time the system cannot place.
std::optional<double> clockSkewSeconds(const RegisterClock &clock, std::int64_t hostSeconds);

// `value` as a label value: backslash, double quote and line feed escaped.
std::string prometheusLabelValue(const std::string &value);

} // namespace tarvel::cli
