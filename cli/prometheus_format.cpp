// Prometheus's text exposition format (version 0.0.4) for the status check.
#include "cli/prometheus_format.h"

#include <cstdio>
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

std::string prometheusText(const StatusCheck &check) {
    // The register's identity labels every register metric; the check's own timing only
    // needs the port, so it stays one series whatever the register said.
    const Labels identity{{"port", check.port}, {"serial", check.serial}, {"model", check.model}};
    const Labels portOnly{{"port", check.port}};
    Exposition out;
    out.add("tarvel_register_up",
            "Whether the register answered the status query (1: ready or busy), or not (0).",
            identity, check.up() ? "1" : "0");
    out.add("tarvel_check_info",
            "The outcome of the status check as a stable code (ok, no_link, register_busy...).",
            {{"port", check.port}, {"code", check.code}}, "1");
    if (check.resultCode)
        out.add("tarvel_register_result_code", "The result code of the status reply (0: done).",
                identity, std::to_string(*check.resultCode));
    if (check.mode)
        out.add("tarvel_register_mode", "The register's mode from the status reply.", identity,
                std::to_string(*check.mode));
    if (check.shifts)
        out.add("tarvel_register_shifts", "The number of shifts the register has counted.",
                identity, std::to_string(*check.shifts));
    if (check.clockSkewSeconds)
        out.add("tarvel_register_clock_skew_seconds",
                "The register's clock minus this machine's, to the minute the register shows.",
                identity, number(*check.clockSkewSeconds, "%.0f"));
    out.add("tarvel_exchange_duration_seconds",
            "How long the check held the port: opening, the query and closing.", portOnly,
            number(check.durationSeconds, "%.6f"));
    out.add("tarvel_check_timestamp_seconds", "When the check ended, in seconds since the epoch.",
            portOnly, number(check.timestampSeconds, "%.3f"));
    return out.take();
}

} // namespace tarvel::cli
