// The causes' codes and exit statuses.
#include "cli/exit_status.h"

#include <csignal>

namespace tarvel::cli {

// Maps a Cause to a text code, a process exit status and a rank for picking the worst line of a
// print job. Each mapping is a switch that keeps no state. The code and status switches have no
// default, so a compiler can warn about an enumerator left out; the rank switch has one and gives
// no such warning.
std::string_view causeCode(Cause cause) {
    switch (cause) {
    case Cause::None:
        return "";
    case Cause::RegisterError:
        return "register_error";
    case Cause::RegisterBusy:
        return "register_busy";
    case Cause::NoLink:
        return "no_link";
    case Cause::IncompleteReply:
        return "incomplete_reply";
    case Cause::FrameRefused:
        return "frame_refused";
    case Cause::Usage:
        return "usage";
    case Cause::BadInput:
        return "bad_input";
    case Cause::NoInput:
        return "no_input";
    case Cause::PortMissing:
        return "port_missing";
    case Cause::NotASerialLine:
        return "not_a_serial_line";
    case Cause::PortError:
        return "port_error";
    case Cause::TraceFile:
        return "trace_file";
    case Cause::PortBusy:
        return "port_busy";
    case Cause::PortDenied:
        return "port_denied";
    case Cause::BadSettings:
        return "bad_settings";
    case Cause::Timeout:
        return "timeout";
    case Cause::Stopped:
        return "stopped";
    }
    return "";
}

// Several causes share a status, so only causeCode tells them apart. The signal number counts for
// Stopped alone.
int causeExitStatus(Cause cause, int signalNumber) {
    switch (cause) {
    case Cause::None:
        return kExitOk;
    case Cause::RegisterError:
        return kExitResultCode;
    case Cause::RegisterBusy:
        return kExitBusy;
    case Cause::NoLink:
    case Cause::IncompleteReply:
    case Cause::FrameRefused:
        return kExitNoLink;
    case Cause::Usage:
        return kExitUsage;
    case Cause::BadInput:
        return kExitDataError;
    case Cause::NoInput:
        return kExitNoInput;
    case Cause::PortMissing:
    case Cause::NotASerialLine:
    case Cause::PortError:
        return kExitUnavailable;
    case Cause::TraceFile:
        return kExitCantCreate;
    case Cause::PortBusy:
        return kExitTempFail;
    case Cause::PortDenied:
        return kExitNoPermission;
    case Cause::BadSettings:
        return kExitConfig;
    case Cause::Timeout:
        return kExitTimeout;
    case Cause::Stopped:
        // Zero or less means no signal is known and SIGINT stands in: 15 gives the base plus 15, 0
        // the base plus 2.
        return kExitSignalBase + (signalNumber > 0 ? signalNumber : SIGINT);
    }
    return kExitOk;
}

namespace {

int lineRank(Cause cause) {
    switch (cause) {
    case Cause::None:
        return 0;
    case Cause::RegisterBusy:
        return 1;
    case Cause::RegisterError:
        return 2;
    default:
        return 3; // no link, an incomplete reply, a refused frame
    }
}

} // namespace

bool outranks(Cause a, Cause b) {
    return lineRank(a) > lineRank(b);
}

} // namespace tarvel::cli
