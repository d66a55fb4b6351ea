// The Nagios plugin form: "TARVEL STATE - text | perfdata", the state as the exit status.
#include "cli/nagios_format.h"

#include <cstdio>

#include "cli/blocked_modes.h"
#include "cli/exit_status.h"
#include "platform/shown_text.h"
#include "queries/mode_decoding.h"

namespace tarvel::cli {
namespace {

const char *stateName(NagiosStatus status) {
    switch (status) {
    case kNagiosOk:
        return "OK";
    case kNagiosWarning:
        return "WARNING";
    case kNagiosCritical:
        return "CRITICAL";
    default:
        return "UNKNOWN";
    }
}

// The plugin output ends at the first line feed and splits at "|": neither may come from a
// text, and no other control character or stray byte reaches the monitoring's web page.
std::string oneLine(const std::string &text) {
    std::string line;
    for (const char c : platform::escapeControls(text))
        line += c == '|' ? '/' : c;
    return line;
}

std::optional<int> blockingMode(const RunResult &result) {
    if (result.cause != Cause::None || !result.status || !result.status->mode) return std::nullopt;
    if (!modeBlocksSales(*result.status->mode)) return std::nullopt;
    return result.status->mode;
}

} // namespace

NagiosStatus nagiosStatus(int exitStatus) {
    switch (exitStatus) {
    case 0:
        return kNagiosOk;
    case 1:  // the register answered another result code
    case 2:  // the register is busy
    case 75: // another program holds the port: try again later
        return kNagiosWarning;
    case 3:   // no link
    case 69:  // no such port, or not a serial line
    case 77:  // permission denied on the port
    case 124: // the deadline ran out
        return kNagiosCritical;
    default:
        return kNagiosUnknown;
    }
}

NagiosStatus nagiosState(const RunResult &result) {
    // A register that answers yet takes no sale is as much a fault as one that is gone.
    if (blockingMode(result)) return kNagiosCritical;
    return nagiosStatus(result.exitStatus());
}

std::string nagiosLine(const RunResult &result) {
    std::string text = result.message;
    if (const std::optional<int> mode = blockingMode(result)) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(*mode));
        text = std::string("ФР не принимает продажи, режим ") + digits + ": " +
               modeText(static_cast<std::uint8_t>(*mode)).value_or("");
    } else if (result.cause == Cause::None) {
        char mode[8] = "??";
        if (result.status && result.status->mode)
            std::snprintf(mode, sizeof mode, "%02X", static_cast<unsigned>(*result.status->mode));
        text = std::string("ФР готов, режим ") + mode;
    }
    char perfdata[64];
    std::snprintf(perfdata, sizeof perfdata, " | time=%.3fs;;;0", result.elapsedSeconds);
    return std::string("TARVEL ") + stateName(nagiosState(result)) + " - " + oneLine(text) +
           perfdata;
}

std::string nagiosUnknownLine(const std::string &message) {
    return std::string("TARVEL UNKNOWN - ") + oneLine(message);
}

bool asksForNagios(const std::vector<std::string> &arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--") return false;
        if (arguments[i] == "--format=nagios") return true;
        if (arguments[i] == "--format" && i + 1 < arguments.size() && arguments[i + 1] == "nagios")
            return true;
    }
    return false;
}

} // namespace tarvel::cli
