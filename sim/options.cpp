// Parsing of the simulator's command line.
#include "options.h"

#include "hex_text.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

// The defaults in parentheses repeat the initial values in SimOptions, for example 241231 for
// {0x24, 0x12, 0x31}; a change to one needs the same change to the other.
const char *const usageText =
    "usage: tarvel-sim --port-dir DIR --name NAME [options]\n"
    "       tarvel-sim --version | --help\n"
    "Plays a fiscal register on a pseudo-terminal published as DIR/NAME.\n"
    "\n"
    "  --speed BPS              line speed the register answers at (115200)\n"
    "  --tape FILE              append printed lines here, no symlink followed (default:\n"
    "                           stdout)\n"
    "  --trace FILE             one line per byte: seconds, RX or TX, hex byte; FILE must\n"
    "                           not exist yet (and no symlink is followed)\n"
    "  --trace-append           add to an existing trace FILE instead\n"
    "  --ready-fd N             write \"ready\" to descriptor N once the port exists\n"
    "  --probe ack|nak|silent|XX    answer to ENQ (ack)\n"
    "  --probe-at N=ANSWER      answer to the N-th probe only (repeatable)\n"
    "  --password XX            answer other passwords with result 8C (any accepted)\n"
    "status reply (0x3F):\n"
    "  --status-result XX (00) --date YYMMDD (241231) --time HHMM (2359)\n"
    "  --serial XXXXXXXX (00012345) --model XX (1B) --mode XX (01) --shifts XXXX (0042)\n"
    "mode reply (0x45):\n"
    "  --mode-reply HEX         bytes after the echo (01)\n"
    "line print (0x4C, 0x87):\n"
    "  --print-result XX        result code of every printed line (00)\n"
    "  --print-result-at N=XX   result code of the N-th printed line (repeatable)\n"
    "other commands are answered with result 66.\n"
    "faults, for every good frame or with @N for the N-th only (repeatable):\n"
    "  --fault silent-after-frame | frame-answer=XX | no-enq | enq-delay=MS |\n"
    "          silent-after-enq | garbage=HEX | cut-reply=K | no-etx | flood=COUNT | hangup\n"
    "  --pace                   send each byte at the line speed (10 bits a byte)\n"
    "  --flood-on-usr1 COUNT    on SIGUSR1 send COUNT bytes 0x55 while idle\n";

namespace {

// Since this never returns, the helpers can use an optional's value right after an "if (!value)
// refuse(...)" line. The exception ends in main, which prints the message with the usage text and
// exits with 2.
[[noreturn]] void refuse(const std::string &option, const std::string &why) {
    throw std::invalid_argument(option + ": " + why);
}

std::uint8_t oneByte(const std::string &option, const std::string &value) {
    auto bytes = fieldFromHex(value, 1);
    if (!bytes) refuse(option, "needs two hex digits, not \"" + value + "\"");
    return bytes->front();
}

// N counts bytes, not digits: --date uses field<3> and so takes six digits. Each pair of digits
// becomes one byte as written, so 2359 for --time is stored as 0x23, 0x59 and not as the numbers
// 23 and 59.
template <std::size_t N>
std::array<std::uint8_t, N> field(const std::string &option, const std::string &value) {
    auto bytes = fieldFromHex(value, N);
    if (!bytes) refuse(option, "needs " + std::to_string(2 * N) + " hex digits");
    std::array<std::uint8_t, N> out{};
    // The copy fits because fieldFromHex gives exactly N bytes or nothing.
    std::copy(bytes->begin(), bytes->end(), out.begin());
    return out;
}

unsigned long number(const std::string &option, const std::string &value) {
    auto n = decimalNumber(value);
    if (!n) refuse(option, "needs a decimal number, not \"" + value + "\"");
    return *n;
}

// Shared by --probe and the part after '=' in --probe-at. The words are tried before the hex
// digits and cannot hide a byte value, as none of them is two characters long. ACK is 0x06 and NAK
// is 0x15 in ASCII.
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
    // Splits at the first '=', so "3=nak" gives 3 and "nak", and any later '=' stays in the value
    // for the caller to judge.
    auto eq = value.find('=');
    if (eq == std::string::npos) refuse(option, "needs N=VALUE");
    auto n = decimalNumber(std::string_view(value).substr(0, eq));
    // Zero is refused because the maps filled from this count occurrences from 1, so an entry
    // under 0 would match none.
    if (!n || *n == 0) refuse(option, "needs a count from 1 before '='");
    return {*n, value.substr(eq + 1)};
}

} // namespace

// Starts from the defaults in SimOptions and overwrites them in the order given. When a
// single-valued option is repeated the last one wins; the numbered options keep one entry per N,
// and faults add up.
SimOptions parseOptions(const std::vector<std::string> &args) {
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &option = args[i];
        // The two options without a value are handled before the check for a following argument,
        // so either may stand last on the command line.
        if (option == "--pace") {
            options.pace = true;
            continue;
        }
        if (option == "--trace-append") {
            options.traceAppend = true;
            continue;
        }
        // From here on each option needs a value, so "--name" as the last argument stops here, as
        // does a word without the leading dashes.
        if (option.rfind("--", 0) != 0 || i + 1 >= args.size())
            refuse(option, "unknown option or missing value");
        // Steps over the value so that the loop does not read it as an option. It is taken
        // whatever it looks like: "--name --pace" sets the name to "--pace".
        const std::string &value = args[++i];
        if (option == "--port-dir") {
            options.portDir = value;
        } else if (option == "--name") {
            // PublishedPty joins the directory, a slash and this name, so a slash inside the name
            // would put the link in some other directory.
            if (value.empty() || value.find('/') != std::string::npos)
                refuse(option, "needs a plain file name");
            options.name = value;
        } else if (option == "--speed") {
            // Any number passes here; serve checks it against the speeds that have a termios
            // constant.
            options.speed = number(option, value);
        } else if (option == "--tape") {
            // An empty value has the same effect as leaving the option out: the tape goes to
            // stdout.
            options.tapePath = value;
        } else if (option == "--trace") {
            options.tracePath = value;
        } else if (option == "--ready-fd") {
            options.readyFd = static_cast<int>(number(option, value));
        } else if (option == "--probe") {
            options.probe = probeReply(option, value);
        } else if (option == "--probe-at") {
            auto [n, answer] = numbered(option, value);
            // Assigning through the index lets a later answer for the same probe replace the
            // earlier one: "2=nak" followed by "2=silent" leaves probe 2 silent.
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
            // The reply has no fixed length, so this uses bytesFromHex and not field; an empty
            // value is refused.
            auto bytes = bytesFromHex(value);
            if (!bytes) refuse(option, "needs one or more bytes as pairs of hex digits");
            // Replaces the default single byte 0x01 and does not add to it.
            options.modeReply = *bytes;
        } else if (option == "--print-result") {
            options.printResult = oneByte(option, value);
        } else if (option == "--print-result-at") {
            auto [n, code] = numbered(option, value);
            options.printResultAt[n] = oneByte(option, code);
        } else if (option == "--fault") {
            // The whole value goes to parseFault, with any "@N" still in it, and the faults stay
            // in command-line order.
            options.faults.push_back(parseFault(value));
        } else if (option == "--flood-on-usr1") {
            options.floodOnUsr1 = number(option, value);
        } else {
            // Reached by an unknown option that has an argument after it; one standing last was
            // already refused above.
            refuse(option, "unknown option");
        }
    }
    // Checked after the loop, so the options may come in any order. An empty string marks a
    // missing value, so an explicitly empty directory is refused in the same way.
    if (options.portDir.empty()) refuse("--port-dir", "is required");
    if (options.name.empty()) refuse("--name", "is required");
    return options;
}

} // namespace sim
