// Prometheus's text exposition format (version 0.0.4) for the status check.
#include "cli/prometheus_format.h"

#include "cli/exit_status.h"

#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace tarvel::cli {
namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

std::string labelText(const Labels &labels) {
    std::string text;
    for (const auto &[name, value] : labels) {
        if (value.empty()) continue; // an empty label is no label to Prometheus
        text += text.empty() ? "{" : ",";
        text += name + "=\"" + prometheusLabelValue(value) + "\"";
    }
    return text.empty() ? text : text + "}";
}

std::string number(double value, const char *format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

class Exposition {
public:
    void add(const char *name, const char *help, const Labels &labels, const std::string &value) {
        text_ += std::string("# HELP ") + name + " " + help + "\n";
        text_ += std::string("# TYPE ") + name + " gauge\n";
        text_ += name + labelText(labels) + " " + value + "\n";
    }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

} // namespace

std::string prometheusLabelValue(const std::string &value) {
    std::string text;
    for (const char c : value) {
        if (c == '\\')
            text += "\\\\";
        else if (c == '"')
            text += "\\\"";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return text;
}

std::optional<double> clockSkewSeconds(const RegisterClock &clock, std::int64_t hostSeconds) {
    std::tm parts{};
    parts.tm_year = clock.year - 1900;
    parts.tm_mon = clock.month - 1;
    parts.tm_mday = clock.day;
    parts.tm_hour = clock.hours;
    parts.tm_min = clock.minutes;
    parts.tm_isdst = -1; // the register keeps the shop's wall-clock time, summer or winter
    const std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<double>(seconds) - static_cast<double>(hostSeconds);
}

std::string prometheusText(const RunResult &result) {
    const std::string port = result.port.value_or("");
    const StatusValues status = result.status.value_or(StatusValues{});
    const std::string model = status.model ? *status.model : status.modelCode.value_or("");
    // The register's identity labels every register metric; the check's own timing only
    // needs the port, so it stays one series whatever the register said.
    const Labels identity{{"port", port}, {"serial", status.serial.value_or("")}, {"model", model}};
    const Labels portOnly{{"port", port}};
    const int exitStatus = result.exitStatus();
    const std::string code = result.cause == Cause::None ? "ok" : std::string(result.code());
    Exposition out;
    out.add("tarvel_register_up",
            "Whether the register answered the status query (1: ready or busy), or not (0).",
            identity, exitStatus >= kExitOk && exitStatus <= kExitBusy ? "1" : "0");
    out.add("tarvel_check_info",
            "The outcome of the check as a stable code: ok, no_link, register_busy, port_busy...",
            {{"port", port}, {"code", code}}, "1");
    if (status.resultCode)
        out.add("tarvel_register_result_code", "The result code of the status reply (0: done).",
                identity, std::to_string(*status.resultCode));
    if (status.mode)
        out.add("tarvel_register_mode", "The register's mode from the status reply.", identity,
                std::to_string(*status.mode));
    if (status.shifts)
        out.add("tarvel_register_shifts", "The number of shifts the register has counted.",
                identity, std::to_string(*status.shifts));
    if (const auto skew = status.clock && result.checkedAt
                              ? clockSkewSeconds(*status.clock, result.checkedAt)
                              : std::nullopt)
        out.add("tarvel_register_clock_skew_seconds",
                "The register's clock minus this machine's, to the minute the register shows.",
                identity, number(*skew, "%.0f"));
    out.add("tarvel_exchange_duration_seconds",
            "How long the check held the port: opening, the query and closing.", portOnly,
            number(result.elapsedSeconds, "%.6f"));
    if (result.checkedAt)
        out.add("tarvel_check_timestamp_seconds",
                "When the check ended, in seconds since the epoch.", portOnly,
                std::to_string(result.checkedAt));
    return out.take();
}

} // namespace tarvel::cli
