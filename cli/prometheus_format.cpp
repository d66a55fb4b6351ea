// Prometheus's text exposition format (version 0.0.4) for the status check.
#include "cli/prometheus_format.h"

#include "cli/blocked_modes.h"
#include "cli/exit_status.h"
#include "platform/shown_text.h"
#include "queries/mode_decoding.h"

#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

namespace tarvel::cli {
namespace {

using Labels = std::vector<std::pair<std::string, std::string>>;

// The separator depends on whether anything has been written, not on the index, so a skipped first
// label leaves no stray comma: an empty port with code "ok" gives {code="ok"}. With every label
// empty the result is "", without braces.
std::string labelText(const Labels &labels) {
    std::string text;
    for (const auto &[name, value] : labels) {
        if (value.empty()) continue; // an empty label is no label to Prometheus
        text += text.empty() ? "{" : ",";
        text += name + "=\"" + prometheusLabelValue(value) + "\"";
    }
    return text.empty() ? text : text + "}";
}

// The format must take exactly one double. Output longer than 63 characters is cut.
std::string number(double value, const char *format) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Each add() writes a whole metric: HELP, TYPE and a single sample. A name may therefore be added
// only once per text, as the format allows one TYPE line per name. The help text goes in
// unescaped, so it must hold no backslash or line feed.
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

// Escapes in two passes, and the order matters: a backslash that the first pass yields is doubled
// by the second, so Prometheus reads back the visible escape. For example, a"b\c becomes a\"b\\c.
std::string prometheusLabelValue(const std::string &value) {
    // A control character or a stray byte would make node_exporter drop the whole file, or
    // reach an alert's text raw: both are shown as escapes first.
    std::string text;
    for (const char c : platform::escapeControls(value)) {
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

// Positive when the register is ahead. Its time is read in this machine's time zone with the
// seconds left at 0: a register showing 12:05 while the host is at 12:03:20 gives 100.
std::optional<double> clockSkewSeconds(const RegisterClock &clock, std::int64_t hostSeconds) {
    std::tm parts{};
    // std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    parts.tm_year = clock.year - 1900;
    parts.tm_mon = clock.month - 1;
    parts.tm_mday = clock.day;
    parts.tm_hour = clock.hours;
    parts.tm_min = clock.minutes;
    parts.tm_isdst = -1; // the register keeps the shop's wall-clock time, summer or winter
    const std::time_t seconds = std::mktime(&parts);
    // mktime reports a time it cannot represent as -1; the skew metric is then left out instead of
    // showing a huge difference.
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<double>(seconds) - static_cast<double>(hostSeconds);
}

// Decides whether the last success moves forward. A status without a mode counts as not blocked,
// so exit status 0 is then enough.
bool checkSucceeded(const RunResult &result) {
    if (result.exitStatus() != kExitOk) return false;
    const bool blocked =
        result.status && result.status->mode && modeBlocksSales(*result.status->mode);
    return !blocked;
}

namespace {

// Shared by the writer and by lastSuccessIn: if the two names differed, the carried-over time
// would be lost at every replacement.
const char *const kLastSuccess = "tarvel_last_success_timestamp_seconds";

// The mask keeps the low byte, so the text is always two digits: 10 gives "0A".
std::string modeDigits(int mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(mode) & 0xFFu);
    return text;
}

} // namespace

// Rebuilds the start of the sample line with the same labelText that wrote it, so only the same
// port's time is found. For COM3 it looks for the metric name followed by {port="COM3"} and a
// space; a file written for another port gives no value.
std::optional<std::int64_t> lastSuccessIn(const std::string &text, const std::string &port) {
    const std::string head = kLastSuccess + labelText({{"port", port}}) + " ";
    std::size_t at = 0;
    while ((at = text.find(head, at)) != std::string::npos) {
        // Only a match at the start of a line is a sample. With an empty port the head is just the
        // name and a space, which also occurs inside the HELP and TYPE lines.
        if (at == 0 || text[at - 1] == '\n') {
            const std::size_t start = at + head.size();
            const std::size_t end = text.find('\n', start);
            const std::string digits = text.substr(start, end - start);
            // Eighteen digits always fit in a 64-bit integer, so stoll cannot throw. A sign, a
            // fraction or a trailing timestamp is refused, and the search ends there without
            // trying later lines.
            if (!digits.empty() && digits.size() <= 18 &&
                digits.find_first_not_of("0123456789") == std::string::npos)
                return std::stoll(digits);
            return std::nullopt;
        }
        at += head.size();
    }
    return std::nullopt;
}

// Metrics whose value is missing are left out, while up, check_info and the two timestamps are
// always written. The caller supplies lastSuccess from the old file; without it, a check that does
// not succeed shows 0.
std::string prometheusText(const RunResult &result, std::int64_t now,
                           std::optional<std::int64_t> lastSuccess) {
    const std::string port = result.port.value_or("");
    const StatusValues status = result.status.value_or(StatusValues{});
    const std::string model = status.model ? *status.model : status.modelCode.value_or("");
    // Every metric is labelled with the port alone: an outcome never splits a register into
    // several series. Its identity is an info metric of its own.
    const Labels portOnly{{"port", port}};
    const int exitStatus = result.exitStatus();
    const std::string code = result.cause == Cause::None ? "ok" : std::string(result.code());
    // A run that made no exchange (a refused command line) has no duration, only its time.
    const bool exchanged = result.checkedAt != 0;
    // A checkedAt of 0 means no exchange took place, so the caller's time stands in for it.
    const std::int64_t checkedAt = exchanged ? result.checkedAt : now;
    // A success overrides the carried time: with 1700000000 from the old file and a check at
    // 1700000060, a good check writes the latter and a failed one keeps the former.
    if (checkSucceeded(result)) lastSuccess = checkedAt;
    Exposition out;
    out.add("tarvel_register_up",
            "Whether the register answered the status query (1: ready or busy), or not (0).",
            portOnly, exitStatus >= kExitOk && exitStatus <= kExitBusy ? "1" : "0");
    out.add("tarvel_check_info",
            "The outcome of the check as a stable code: ok, no_link, register_busy, port_busy...",
            {{"port", port}, {"code", code}}, "1");
    // Either part is enough for the metric; labelText drops the label of the one that is missing.
    if (status.serial || !model.empty())
        out.add("tarvel_register_info", "The register's serial number and model; always 1.",
                {{"port", port}, {"serial", status.serial.value_or("")}, {"model", model}}, "1");
    if (status.resultCode)
        out.add("tarvel_register_result_code", "The result code of the status reply (0: done).",
                portOnly, std::to_string(*status.resultCode));
    if (status.mode) {
        out.add("tarvel_register_mode", "The register's mode from the status reply.", portOnly,
                std::to_string(*status.mode));
        out.add("tarvel_register_blocked",
                "Whether the register's mode blocks sales until a person acts (1), or not (0).",
                portOnly, modeBlocksSales(*status.mode) ? "1" : "0");
        out.add("tarvel_register_mode_info",
                "The register's mode as two hexadecimal digits and its text; always 1.",
                {{"port", port},
                 {"mode", modeDigits(*status.mode)},
                 {"text", modeText(static_cast<std::uint8_t>(*status.mode)).value_or("")}},
                "1");
    }
    if (status.shifts)
        out.add("tarvel_register_shifts", "The number of shifts the register has counted.",
                portOnly, std::to_string(*status.shifts));
    // Without an exchange, checkedAt is 0 and the skew would be measured from the epoch, so both
    // the clock and an exchange are needed.
    if (const auto skew = status.clock && exchanged
                              ? clockSkewSeconds(*status.clock, result.checkedAt)
                              : std::nullopt)
        out.add("tarvel_register_clock_skew_seconds",
                "The register's clock minus this machine's, to the minute the register shows.",
                portOnly, number(*skew, "%.0f"));
    if (exchanged)
        out.add("tarvel_exchange_duration_seconds",
                "How long the check held the port: opening, the query and closing.", portOnly,
                number(result.elapsedSeconds, "%.6f"));
    out.add("tarvel_check_timestamp_seconds", "When the check ended, in seconds since the epoch.",
            portOnly, std::to_string(checkedAt));
    // Always there, 0 for a till no check has found ready yet: an alert on its age then also
    // fires for a till that never worked, instead of finding no series at all.
    out.add(kLastSuccess,
            "When a check last found the register ready for sales, in seconds since the epoch "
            "(0: never); kept from the previous file by checks that do not.",
            portOnly, std::to_string(lastSuccess.value_or(0)));
    return out.take();
}

} // namespace tarvel::cli
