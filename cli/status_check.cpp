// The status query for monitoring: the outcome as a code, the reply's fields as numbers.
#include "cli/status_check.h"

#include <chrono>
#include <ctime>

#include "cli/exit_status.h"
#include "exchanges/short_command.h"
#include "link/port_failure_text.h"
#include "queries/status_decoding.h"

namespace tarvel::cli {
namespace {

// Takes exactly two hex digits of either case: "1B" gives 1 * 16 + 11 = 27. Any other length or
// character gives no value, not zero, because zero is the result code for success.
std::optional<int> hexByte(const std::string &digits) {
    if (digits.size() != 2) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// The register counts in decimal digits (as its date does): "0042" is 42.
std::optional<long> decimalDigits(const std::string &digits) {
    if (digits.empty()) return std::nullopt;
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Kinds without a case of their own share "no_link" with a register that stays silent.
const char *openFailureCode(PortOpenFailure::Kind kind) {
    switch (kind) {
    case PortOpenFailure::Kind::NoSuchPort:
        return "port_missing";
    case PortOpenFailure::Kind::NotATerminal:
        return "not_a_serial_line";
    case PortOpenFailure::Kind::Busy:
        return "port_busy";
    case PortOpenFailure::Kind::PermissionDenied:
        return "port_denied";
    case PortOpenFailure::Kind::BadSpeed:
        return "usage";
    default:
        return "no_link";
    }
}

// The model's name from the code table the caption uses, else the code itself.
std::string modelName(const std::string &replyHex, const std::string &modelCode) {
    const StatusReport report = decodeStatus(replyHex);
    return report.caption ? *report.caption : modelCode;
}

// Sorts a reply into one of four outcomes: no result code, a non-zero code, a zero code without
// readable fields, or success. replySeconds is the host's clock taken when the reply came.
void readReply(StatusCheck &check, const ShortCommandResult &result, double replySeconds) {
    const std::string &reply = result.replyHex;
    // The result code is the reply's third byte, digits 4 and 5 of the hex text: "023067" gives
    // "67", which is 103. The length test comes first because substr() throws when its start lies
    // past the end.
    check.resultCode = reply.size() >= 6 ? hexByte(reply.substr(4, 2)) : std::nullopt;
    const std::optional<StatusFields> fields = statusFields(reply);
    if (!check.resultCode) {
        check.code = "no_link";
        check.message = result.resultReport;
        check.exitStatus = kExitNoLink;
        return;
    }
    // Filled in before the result code is judged, so a register error still carries whatever mode,
    // shifts and serial number the reply held.
    if (fields) {
        check.modeDigits = fields->mode;
        check.mode = hexByte(fields->mode);
        check.shifts = decimalDigits(fields->shifts);
        check.serial = fields->serial;
        check.model = modelName(reply, fields->modelCode);
        // A positive skew means the register is ahead. Its clock has no seconds, so one in perfect
        // step still reads up to a minute behind: 23-59 against a host at 23:59:40 gives -40.
        if (const auto clock = registerClockSeconds(fields->date, fields->time))
            check.clockSkewSeconds = *clock - replySeconds;
    }
    check.message = result.resultReport;
    if (*check.resultCode != 0) {
        check.code = "register_error";
        check.exitStatus = kExitResultCode;
    } else if (!fields) {
        // A zero result code alone is not success: without the decoded fields there is no mode to
        // report, so this counts as no link.
        check.code = "incomplete_reply";
        check.message = "Нет данных от ФР";
        check.exitStatus = kExitNoLink;
    } else {
        check.code = "ok";
        check.message = "ФР готов, режим " + fields->mode;
        check.exitStatus = kExitOk;
    }
}

double secondsSinceEpoch() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

} // namespace

std::optional<double> registerClockSeconds(const std::string &date, const std::string &time) {
    // "dd.mm.yy" and "hh-mm", as the memo shows them.
    if (date.size() != 8 || time.size() != 5 || date[2] != '.' || date[5] != '.' || time[2] != '-')
        return std::nullopt;
    // decimalDigits() refuses signs and blanks, so no part can be negative and the range test
    // below needs no lower bound for hour and minute.
    const auto day = decimalDigits(date.substr(0, 2)), month = decimalDigits(date.substr(3, 2)),
               year = decimalDigits(date.substr(6, 2)), hour = decimalDigits(time.substr(0, 2)),
               minute = decimalDigits(time.substr(3, 2));
    if (!day || !month || !year || !hour || !minute) return std::nullopt;
    if (*day < 1 || *day > 31 || *month < 1 || *month > 12 || *hour > 23 || *minute > 59)
        return std::nullopt;
    std::tm parts{};
    // tm_year counts from 1900, so "24" becomes 124, the year 2024; two digits cover 2000 to 2099.
    parts.tm_year = static_cast<int>(100 + *year);
    parts.tm_mon = static_cast<int>(*month - 1);
    parts.tm_mday = static_cast<int>(*day);
    parts.tm_hour = static_cast<int>(*hour);
    parts.tm_min = static_cast<int>(*minute);
    // A negative value makes mktime work out from the local time zone whether summer time applies
    // on that date.
    parts.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&parts);
    // mktime moves 31.02 to March: a day the month lacks is no date.
    if (seconds == static_cast<std::time_t>(-1) || parts.tm_mday != *day) return std::nullopt;
    return static_cast<double>(seconds);
}

StatusCheck runStatusCheck(SerialPort &port, const LinkSetup &setup,
                           const ExchangeContext &context) {
    StatusCheck check;
    check.port = setup.portName;
    const auto started = std::chrono::steady_clock::now();
    // A port left open is closed first, so that Connect() opens it afresh with the name and speed
    // set here.
    if (port.Connected()) port.Disconnect();
    port.setPortName(setup.portName);
    port.setBaudRateValue(setup.speed);
    if (!port.Connect()) {
        check.code = openFailureCode(port.lastOpenFailure().kind);
        check.message = portFailureText(port.lastOpenFailure(), setup.portName, setup.speed);
        check.exitStatus = kExitNoLink;
    } else {
        const ShortCommandResult result = runStatusQuery(port, setup.password, context);
        // Read before Disconnect(), so the time spent closing the port does not count as clock
        // skew.
        const double replySeconds = secondsSinceEpoch();
        port.Disconnect();
        // The order matters: a stopped or busy exchange may also have ran unset, and testing that
        // first would report either one as "no_link".
        if (result.stopped) {
            check.code = "stopped";
            check.message = "Остановлено";
            check.exitStatus = kExitStopped;
        } else if (result.probeAnswer == "15") {
            check.code = "register_busy";
            check.message = "ФР занят";
            check.exitStatus = kExitBusy;
        } else if (!result.ran) {
            check.code = "no_link";
            check.message = "Нет связи";
            check.exitStatus = kExitNoLink;
        } else {
            readReply(check, result, replySeconds);
        }
    }
    // Reached on every path, so a port that failed to open gets a duration too. The steady clock
    // keeps the figure right if the host's clock is set meanwhile.
    check.durationSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    check.timestampSeconds = secondsSinceEpoch();
    return check;
}

} // namespace tarvel::cli
