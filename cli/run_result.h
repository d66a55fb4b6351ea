// What one run of tarvel-cli found out, as plain values. The text output, the JSON writer and
// the monitoring formats all read this; none of them talks to the register.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "link/probe_answer.h"
#include "queries/status_decoding.h"

namespace tarvel::cli {

// One reply to a short command (the status or the mode query), and the probe before it.
struct ReplyValues {
    ProbeAnswer probe = ProbeAnswer::None;
    std::optional<std::string>
        probeAnswer;       // "06" ready, "15" busy, "00" nothing; none if not probed
    bool ran = false;      // the register was ready and the frame went out
    std::string replyHex;  // the reply as the register sent it, two digits a byte; "" for none
    bool complete = false; // a whole reply came, with its result code
    bool refused = false;  // the register answered the frame with NAK and nothing more
    std::optional<int> resultCode;         // the result code byte (0x67 for "no paper")
    std::optional<std::string> resultText; // "67-Нет бумаги", as panel 1 shows it
};

// The status query: its reply and the register's state decoded from it.
struct StatusValues : ReplyValues {
    std::optional<int> mode;              // the mode byte
    std::optional<RegisterClock> clock;   // the register's clock
    std::optional<std::string> dateTime;  // the same, "2024-12-31T23:59:00", no zone
    std::optional<std::string> serial;    // the eight digits of the serial number
    std::optional<std::string> modelCode; // "1B"
    std::optional<std::string> model;     // "ТАРВЕЛ-Б2", for the model codes the tool knows
    std::optional<int> shifts;            // the number of shifts
};

// The mode query.
struct ModeValues : ReplyValues {
    std::optional<int> mode;             // the mode byte: the reply's byte after STX
    std::optional<std::string> modeText; // "Регистрация.Ожидание команды"
};

// One line of a print job.
struct PrintedLineValues {
    int number = 0;       // from 1
    std::string text;     // UTF-8, markup included
    bool printed = false; // the register took the line's frame (its ACK or ENQ came)
    ReplyValues reply;
};

// One port name of `ports`.
struct PortValues {
    std::string name;                  // "COM1"
    std::string kind;                  // "none", "uart", "usb", "other"
    std::optional<std::string> device; // the device path it resolves to
    std::optional<std::string> byId;   // its /dev/serial/by-id name
    std::string description;           // the operator's line for it
    std::optional<bool> opens;         // with --probe: whether it opened
    Cause failure = Cause::None;       // with --probe: why it did not
    std::optional<std::string> reason; // ... in the operator's words
};

// A port the search could not open, and why (once per port).
struct SearchFailure {
    std::string port;
    Cause cause = Cause::None;
    std::string message;
};

struct RunResult {
    std::optional<Command> command;  // none when the command line named no known command
    Cause cause = Cause::None;       // why it failed; None on success
    int signalNumber = 0;            // for Cause::Stopped: the signal that stopped it
    std::string message;             // why, in the operator's words (UTF-8); "" on success
    std::optional<std::string> port; // as typed, or where the search found the register
    std::optional<int> speed;
    bool stopped = false;                   // a signal or the deadline ended the exchange early
    std::optional<bool> opened;             // whether the port opened; none when not tried
    std::optional<std::string> probeAnswer; // the command's (first) probe
    std::optional<std::string> panel;       // connect, search: status-bar panel 1
    std::optional<bool> found;              // search
    std::vector<SearchFailure> failures;    // search
    std::optional<StatusValues> status;     // connect, search, status
    std::optional<ModeValues> mode;         // mode
    std::vector<PrintedLineValues> receipt; // print: the lines tried, in order
    std::optional<int> total;               // print: the lines of the receipt
    std::optional<int> sent;                // print: the lines the register took
    std::optional<int> failedLine;          // print: the line (from 1) the failure is about
    std::optional<bool> probed;             // ports: whether each device was opened
    std::vector<PortValues> ports;          // ports
    std::vector<std::string> lines;         // what the text form prints on standard output
    std::vector<std::string> messages;      // what goes to standard error, UTF-8
    double elapsedSeconds = 0;              // the exchange, from opening the port to its end
    std::int64_t checkedAt = 0;             // the host's clock at the exchange's end (Unix time)
    // print: how far a job that did not print everything got and why; standard error's last line
    std::string closingMessage;

    int exitStatus() const { return causeExitStatus(cause, signalNumber); }
    std::string_view code() const { return causeCode(cause); }
    // Sets the cause and its message.
    void fail(Cause why, std::string text) {
        cause = why;
        message = std::move(text);
    }
};

} // namespace tarvel::cli
