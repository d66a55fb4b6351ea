// The tool's exit statuses and the stable English codes beside them: one table that --help,
// the man page, the JSON `code` and the monitoring formats all follow.
#pragma once

#include <string_view>

namespace tarvel::cli {

enum ExitStatus : int {
    kExitOk = 0,            // the register answered 00 (every line's, for print); mode: it answered
    kExitResultCode = 1,    // it answered with another result code
    kExitBusy = 2,          // it answered the probe busy
    kExitNoLink = 3,        // it stayed silent, or no whole reply came
    kExitUsage = 64,        // EX_USAGE: unknown command or option, bad speed or password text
    kExitDataError = 65,    // EX_DATAERR: characters the register cannot print; nothing sent
    kExitNoInput = 66,      // EX_NOINPUT: the receipt cannot be read or holds no text
    kExitUnavailable = 69,  // EX_UNAVAILABLE: no such port, not a serial line, or a
                            // network port whose server cannot be reached
    kExitCantCreate = 73,   // EX_CANTCREAT: the trace file cannot be created
    kExitIoError = 74,      // EX_IOERR: standard output could not be written
    kExitTempFail = 75,     // EX_TEMPFAIL: the port is held by another program
    kExitNoPermission = 77, // EX_NOPERM: permission denied on the port
    kExitConfig = 78,       // EX_CONFIG: a bad value in the settings file
    kExitTimeout = 124,     // --timeout ran out, as timeout(1) reports it
    kExitSignalBase = 128,  // ended by signal n: 128 + n
};

// Why a run did not end in success. Each cause has one code and one exit status.
enum class Cause {
    None,
    RegisterError,   // "register_error", 1
    RegisterBusy,    // "register_busy", 2
    NoLink,          // "no_link", 3
    IncompleteReply, // "incomplete_reply", 3
    FrameRefused,    // "frame_refused", 3: the register answered a line's frame with NAK
    Usage,           // "usage", 64
    BadInput,        // "bad_input", 65
    NoInput,         // "no_input", 66
    PortMissing,     // "port_missing", 69
    NotASerialLine,  // "not_a_serial_line", 69
    PortError,       // "port_error", 69: the system would not set the line up
    TraceFile,       // "trace_file", 73
    PortBusy,        // "port_busy", 75
    PortDenied,      // "port_denied", 77
    BadSettings,     // "bad_settings", 78
    Timeout,         // "timeout", 124
    Stopped,         // "stopped", 128 + the signal's number (130 without one)
};

// The stable English word for `cause`; "" for Cause::None.
std::string_view causeCode(Cause cause);
// The exit status of `cause`; for Stopped, 128 + `signalNumber` (SIGINT's when it is 0).
int causeExitStatus(Cause cause, int signalNumber = 0);

// Which of two outcomes of the print job's lines decides the exit status: no link above any
// result code (including "no paper"), a result code above busy, busy above success.
bool outranks(Cause a, Cause b);

} // namespace tarvel::cli
