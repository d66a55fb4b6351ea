// The JSON writer: nlohmann::ordered_json keeps the keys in the order the man page lists them.
#include "cli/json_output.h"

#include <nlohmann/json.hpp>

#include "cli/blocked_modes.h"
#include "queries/mode_decoding.h"

namespace tarvel::cli {
namespace {

using Json = nlohmann::ordered_json;

// Turns a finished RunResult into the one-line JSON object of --json. runResultJson writes the
// keys common to every run first, then the port keys, then those of the command, with helpers for
// replies, statuses, receipt lines, ports and failures. Keys come out in the order they are first
// assigned, so moving a statement changes the output. Absent optionals go through orNull and
// become null, which keeps their keys present.
template <typename T> Json orNull(const std::optional<T> &value) {
    // Tests presence, not the value: a result code of 0 is written as 0, and only a missing one as
    // null.
    return value ? Json(*value) : Json(nullptr);
}

void putReply(Json &json, const ReplyValues &reply) {
    json["ran"] = reply.ran;
    // ran decides, not the text: a query that ran without receiving anything still gets its
    // string, even an empty one, while null means that it did not run.
    json["replyHex"] = reply.ran ? Json(reply.replyHex) : Json(nullptr);
    json["complete"] = reply.complete;
    json["resultCode"] = orNull(reply.resultCode);
    json["resultText"] = orNull(reply.resultText);
}

// The status query's keys, all present whether or not it ran.
void putStatus(Json &json, const std::optional<StatusValues> &status) {
    // A default StatusValues stands in for a missing status, so the same statements write the full
    // set of keys either way.
    const StatusValues values = status.value_or(StatusValues{});
    putReply(json, values);
    json["mode"] = orNull(values.mode);
    json["dateTime"] = orNull(values.dateTime);
    json["serial"] = orNull(values.serial);
    json["modelCode"] = orNull(values.modelCode);
    json["model"] = orNull(values.model);
    json["shifts"] = orNull(values.shifts);
    // Whether the mode takes no sale until a person acts (as the Nagios and Prometheus forms
    // judge it), and the mode in words as the reason; null without a mode.
    const bool blocked = values.mode && modeBlocksSales(*values.mode);
    json["blocked"] = values.mode ? Json(blocked) : Json(nullptr);
    // A blocked mode that modeText has no words for gives an empty string, so null here always
    // means that blocked is false or null.
    json["blockedReason"] =
        blocked ? Json(modeText(static_cast<std::uint8_t>(*values.mode)).value_or(""))
                : Json(nullptr);
}

// Connect and Search carry the status as an object of its own, with its own probeAnswer, and null
// when there was no status. The Status command instead calls putStatus on the top-level object,
// which already holds probeAnswer.
Json nestedStatus(const std::optional<StatusValues> &status) {
    if (!status) return nullptr;
    Json json = Json::object();
    json["probeAnswer"] = orNull(status->probeAnswer);
    putStatus(json, status);
    return json;
}

// One entry per line, in the order of the vector. A line whose query did not run has sent false
// and replyHex null, but keeps whatever probeAnswer it got; printed is a separate value and is not
// derived from sent.
Json receiptJson(const std::vector<PrintedLineValues> &receipt) {
    Json lines = Json::array();
    for (const PrintedLineValues &line : receipt) {
        Json entry = Json::object();
        entry["number"] = line.number;
        entry["text"] = line.text;
        entry["probeAnswer"] = orNull(line.reply.probeAnswer);
        entry["sent"] = line.reply.ran;
        entry["printed"] = line.printed;
        entry["replyHex"] = line.reply.ran ? Json(line.reply.replyHex) : Json(nullptr);
        entry["complete"] = line.reply.complete;
        entry["resultCode"] = orNull(line.reply.resultCode);
        entry["resultText"] = orNull(line.reply.resultText);
        lines.push_back(std::move(entry));
    }
    return lines;
}

Json portsJson(const std::vector<PortValues> &ports) {
    Json list = Json::array();
    for (const PortValues &port : ports) {
        Json entry = Json::object();
        entry["name"] = port.name;
        entry["kind"] = port.kind;
        entry["device"] = orNull(port.device);
        entry["byId"] = orNull(port.byId);
        entry["description"] = port.description;
        entry["opens"] = orNull(port.opens);
        // causeCode gives an empty string for Cause::None, so that case is turned into null here.
        entry["code"] = port.failure == Cause::None ? Json(nullptr) : Json(causeCode(port.failure));
        entry["reason"] = orNull(port.reason);
        list.push_back(std::move(entry));
    }
    return list;
}

Json failuresJson(const std::vector<SearchFailure> &failures) {
    Json list = Json::array();
    // Each inner pair starts with a string, which is what makes nlohmann read the braces as an
    // object and not as an array of arrays. The cause is written without a test for None, which
    // would come out as an empty code.
    for (const SearchFailure &failure : failures)
        list.push_back(Json{{"port", failure.port},
                            {"code", causeCode(failure.cause)},
                            {"message", failure.message}});
    return list;
}

} // namespace

std::string runResultJson(const RunResult &result, bool ascii) {
    Json json = Json::object();
    json["schema"] = kJsonSchemaVersion;
    json["command"] = result.command ? Json(commandName(*result.command)) : Json(nullptr);
    // The result's own status. writeResult checks standard output only after this object is
    // written, so the process can still exit with 74 while this key says otherwise.
    json["exitStatus"] = result.exitStatus();
    json["code"] = result.cause == Cause::None ? Json(nullptr) : Json(result.code());
    json["message"] = result.message.empty() ? Json(nullptr) : Json(result.message);
    json["stopped"] = result.stopped;
    // checkedAt decides whether there is a time to report; without it the key is null whatever
    // elapsedSeconds holds.
    json["elapsed"] = result.checkedAt ? Json(result.elapsedSeconds) : Json(nullptr);
    json["lines"] = result.lines;
    // A command line refused before its command was known ends here, with just the eight common
    // keys. The -1 keeps the dump on one line.
    if (!result.command) return json.dump(-1, ' ', ascii, Json::error_handler_t::replace);

    const Command command = *result.command;
    // Ports leaves before port, speed and probeAnswer are written, because its result is a list of
    // ports and each entry carries its own name and outcome.
    if (command == Command::Ports) {
        json["probed"] = result.probed.value_or(false);
        json["ports"] = portsJson(result.ports);
        return json.dump(-1, ' ', ascii, Json::error_handler_t::replace);
    }
    json["port"] = orNull(result.port);
    json["speed"] = orNull(result.speed);
    json["probeAnswer"] = orNull(result.probeAnswer);
    switch (command) {
    case Command::Connect:
        json["opened"] = orNull(result.opened);
        json["panel"] = orNull(result.panel);
        json["status"] = nestedStatus(result.status);
        break;
    case Command::Search:
        json["found"] = result.found.value_or(false);
        json["panel"] = orNull(result.panel);
        json["status"] = nestedStatus(result.status);
        json["failures"] = failuresJson(result.failures);
        break;
    case Command::Status:
        json["opened"] = orNull(result.opened);
        putStatus(json, result.status);
        break;
    // The braces are needed: without them the jump to a later case label would pass the
    // initialization of mode, which does not compile.
    case Command::Mode: {
        json["opened"] = orNull(result.opened);
        // The reply byte is the register's mode, never a result code: no resultCode here.
        const ModeValues mode = result.mode.value_or(ModeValues{});
        json["ran"] = mode.ran;
        json["replyHex"] = mode.ran ? Json(mode.replyHex) : Json(nullptr);
        json["complete"] = mode.complete;
        json["mode"] = orNull(mode.mode);
        json["modeText"] = orNull(mode.modeText);
        break;
    }
    case Command::Print:
        json["opened"] = orNull(result.opened);
        json["total"] = orNull(result.total);
        json["sent"] = orNull(result.sent);
        json["receipt"] = receiptJson(result.receipt);
        json["failedLine"] = orNull(result.failedLine);
        break;
    // Not reached, as Ports has returned above; the label keeps the switch complete for compilers
    // that warn about unlisted enumerators.
    case Command::Ports:
        break;
    }
    // Texts are UTF-8 already; a stray byte becomes U+FFFD rather than ending the run.
    return json.dump(-1, ' ', ascii, Json::error_handler_t::replace);
}

} // namespace tarvel::cli
