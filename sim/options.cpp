// Parsing of the simulator's command line.
#include "options.h"

#include "hex_text.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

const char *const usageText =
    "usage: tarvel-sim --port-dir DIR --name NAME [--speed BPS] [--tape FILE] [--trace FILE]\n"
    "                  [--ready-fd N] [--probe ack|nak|silent|XX] [--probe-at N=ANSWER]...\n"
    "                  [--password XX] [--status-result XX] [--date YYMMDD] [--time HHMM]\n"
    "                  [--serial XXXXXXXX] [--model XX] [--mode XX] [--shifts XXXX]\n"
    "                  [--mode-reply HEX] [--print-result XX] [--print-result-at N=XX]...\n"
    "                  [--fault NAME[=ARG][@N]]... [--pace] [--flood-on-usr1 COUNT]\n";

namespace {

[[noreturn]] void refuse(const std::string &option, const std::string &why) {
    throw std::invalid_argument(option + ": " + why);
}

std::uint8_t oneByte(const std::string &option, const std::string &value) {
    auto bytes = fieldFromHex(value, 1);
    if (!bytes) refuse(option, "needs two hex digits, not \"" + value + "\"");
    return bytes->front();
}

template <std::size_t N>
std::array<std::uint8_t, N> field(const std::string &option, const std::string &value) {
    auto bytes = fieldFromHex(value, N);
    if (!bytes) refuse(option, "needs " + std::to_string(2 * N) + " hex digits");
    std::array<std::uint8_t, N> out{};
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return out;
}

unsigned long number(const std::string &option, const std::string &value) {
    auto n = decimalNumber(value);
    if (!n) refuse(option, "needs a decimal number, not \"" + value + "\"");
    return *n;
}

ProbeReply probeReply(const std::string &option, const std::string &value) {
    if (value == "ack") return {false, 0x06};
    if (value == "nak") return {false, 0x15};
    if (value == "silent") return {true, 0x00};
    auto bytes = fieldFromHex(value, 1);
    if (!bytes) refuse(option, "needs ack, nak, silent or two hex digits");
    return {false, bytes->front()};
}

// "N=VALUE" of the per-occurrence options, N counted from 1.
std::pair<unsigned long, std::string> numbered(const std::string &option,
                                               const std::string &value) {
    auto eq = value.find('=');
    if (eq == std::string::npos) refuse(option, "needs N=VALUE");
    auto n = decimalNumber(std::string_view(value).substr(0, eq));
    if (!n || *n == 0) refuse(option, "needs a count from 1 before '='");
    return {*n, value.substr(eq + 1)};
}

} // namespace

SimOptions parseOptions(const std::vector<std::string> &args) {
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &option = args[i];
        if (option == "--pace") {
            options.pace = true;
            continue;
        }
        if (option.rfind("--", 0) != 0 || i + 1 >= args.size())
            refuse(option, "unknown option or missing value");
        const std::string &value = args[++i];
        if (option == "--port-dir") {
            options.portDir = value;
        } else if (option == "--name") {
            if (value.empty() || value.find('/') != std::string::npos)
                refuse(option, "needs a plain file name");
            options.name = value;
        } else if (option == "--speed") {
            options.speed = number(option, value);
        } else if (option == "--tape") {
            options.tapePath = value;
        } else if (option == "--trace") {
            options.tracePath = value;
        } else if (option == "--ready-fd") {
            options.readyFd = static_cast<int>(number(option, value));
        } else if (option == "--probe") {
            options.probe = probeReply(option, value);
        } else if (option == "--probe-at") {
            auto [n, answer] = numbered(option, value);
            options.probeAt[n] = probeReply(option, answer);
        } else if (option == "--password") {
            options.password = oneByte(option, value);
        } else if (option == "--status-result") {
            options.statusResult = oneByte(option, value);
        } else if (option == "--date") {
            options.date = field<3>(option, value);
        } else if (option == "--time") {
            options.time = field<2>(option, value);
        } else if (option == "--serial") {
            options.serial = field<4>(option, value);
        } else if (option == "--model") {
            options.model = oneByte(option, value);
        } else if (option == "--mode") {
            options.mode = oneByte(option, value);
        } else if (option == "--shifts") {
            options.shifts = field<2>(option, value);
        } else if (option == "--mode-reply") {
            auto bytes = bytesFromHex(value);
            if (!bytes) refuse(option, "needs one or more bytes as pairs of hex digits");
            options.modeReply = *bytes;
        } else if (option == "--print-result") {
            options.printResult = oneByte(option, value);
        } else if (option == "--print-result-at") {
            auto [n, code] = numbered(option, value);
            options.printResultAt[n] = oneByte(option, code);
        } else if (option == "--fault") {
            options.faults.push_back(parseFault(value));
        } else if (option == "--flood-on-usr1") {
            options.floodOnUsr1 = number(option, value);
        } else {
            refuse(option, "unknown option");
        }
    }
    if (options.portDir.empty()) refuse("--port-dir", "is required");
    if (options.name.empty()) refuse("--name", "is required");
    return options;
}

} // namespace sim
