// The status check in Prometheus's text exposition format, for node_exporter's textfile
// collector (one file per register, rewritten by a timer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/run_result.h"

namespace tarvel::cli {

// Every metric with its HELP and TYPE lines, each labelled with the port alone so that one
// register stays one series whatever the outcome; the register's identity is in
// tarvel_register_info. A failed or refused check still gives tarvel_register_up 0 and
// tarvel_check_info with the outcome's code, so an alert can tell "no link" from "busy".
// `now`: the host's clock (Unix time) for a run that made no exchange. `lastSuccess`: when an
// earlier check last succeeded, carried over by a check that does not; written as 0 when no
// check ever has.
std::string prometheusText(const RunResult &result, std::int64_t now,
                           std::optional<std::int64_t> lastSuccess = std::nullopt);

// The last success an earlier text of this tool recorded for `port`; nullopt when it holds none
// (or holds another port's).
std::optional<std::int64_t> lastSuccessIn(const std::string &text, const std::string &port);

// Whether the check found the register ready for sales: it answered 00 and its mode does not
// block them.
bool checkSucceeded(const RunResult &result);

// The register's clock (this machine's local time) minus `hostSeconds` (Unix time); nullopt
// for a time the system cannot place.
std::optional<double> clockSkewSeconds(const RegisterClock &clock, std::int64_t hostSeconds);

// `value` as a label value, always valid UTF-8: control characters (C0, DEL, C1) and bytes that
// are no UTF-8 shown as escapes ("\\x1b", "\\u009b", "\\xff"), and the backslash, double
// quote and line feed the format reserves escaped as it asks.
std::string prometheusLabelValue(const std::string &value);

} // namespace tarvel::cli
