// The status query as a monitoring check sees it: one plain value with the register's numbers,
// the outcome's stable code and the run's timing, which the Prometheus and Nagios forms print.
#pragma once

#include <optional>
#include <string>

#include "cli/commands.h"

namespace tarvel::cli {

struct StatusCheck {
    std::string port;              // as typed
    int exitStatus = 0;            // the tool's exit status for this outcome
    std::string code;              // "ok", or the stable English code of what went wrong
    std::string message;           // the operator's words for the outcome (UTF-8)
    std::optional<int> resultCode; // the reply's result code, when a reply came
    std::string modeDigits;        // the mode's two digits as the reply holds them; "" for none
    std::optional<int> mode;
    std::optional<long> shifts;
    std::string serial; // eight digits; "" when unknown
    std::string model;  // the model's name, or its code when the table lacks it; "" unknown
    std::optional<double> clockSkewSeconds; // register clock minus host clock, to the minute
    double durationSeconds = 0;             // opening the port to closing it
    double timestampSeconds = 0;            // when the check ended, seconds since the Unix epoch

    // The register answered: ready (with any result code) or busy.
    bool up() const { return exitStatus >= 0 && exitStatus <= 2; }
};

// Runs the status query for a check: opens the port, asks, closes it, and measures the time.
StatusCheck runStatusCheck(SerialPort &port, const LinkSetup &setup,
                           const ExchangeContext &context);

// The register's clock as a status reply's digits give it ("31.12.24", "23-59"), in seconds
// since the epoch read as this machine's local time; nullopt for digits that are no date.
std::optional<double> registerClockSeconds(const std::string &date, const std::string &time);

} // namespace tarvel::cli
