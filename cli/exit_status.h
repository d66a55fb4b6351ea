// The tool's exit statuses; --help lists them for scripts.
#pragma once

namespace tarvel::cli {

enum ExitStatus : int {
    kExitOk = 0,          // the register answered, result code 00 (every line's, for print)
    kExitResultCode = 1,  // it answered with another result code
    kExitBusy = 2,        // it answered the probe busy
    kExitNoLink = 3,      // the port is missing or would not open, or no whole reply came
    kExitUsage = 64,      // unknown command or option, bad speed or password text
    kExitDataError = 65,  // the receipt holds a character the register must not be sent
    kExitNoInput = 66,    // the receipt to print could not be read or holds no text
    kExitStopped = 130,   // stopped by Ctrl+C (or SIGTERM, SIGHUP)
};

} // namespace tarvel::cli
