// The tool's commands: each runs one exchange of exchanges/ on the serial port and turns its
// results into plain values (RunResult) with the window's texts, one per line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/run_result.h"
#include "exchanges/exchange_context.h"
#include "link/port_names.h"
#include "link/port_open_failure.h"
#include "link/serial_port.h"

namespace tarvel::cli {

// What every exchange needs, read once before it starts.
struct LinkSetup {
    std::string portName;  // as typed, e.g. "COM3" or a device path
    std::string speedText; // as typed, for the texts that quote it
    std::uint32_t speed = 0;
    std::uint8_t password = 0;
};

RunResult runConnectCommand(SerialPort &port, const LinkSetup &setup,
                            const ExchangeContext &context);
// The search tries every port and speed itself: only the password is read from `setup`.
RunResult runSearchCommand(SerialPort &port, const LinkSetup &setup,
                           const ExchangeContext &context);
RunResult runStatusCommand(SerialPort &port, const LinkSetup &setup,
                           const ExchangeContext &context);
RunResult runModeCommand(SerialPort &port, const LinkSetup &setup, const ExchangeContext &context);
// `lines`: Windows-1251 bytes with their markup, one printed line each.
RunResult runPrintCommand(SerialPort &port, const LinkSetup &setup,
                          const std::vector<std::string> &lines, const ExchangeContext &context);
// COM1…COM9: the device each resolves to and what it is, found without opening anything;
// with `probe`, each device is opened and closed again to tell whether it opens now.
RunResult runPortsCommand(SerialPort &port, const PortNameContext &names, bool probe);

// The cause a failed open stands for.
Cause openFailureCause(const PortOpenFailure &failure);

// The progress line of a report, for standard error ("" for none).
std::string progressText(const ExchangeProgress &progress);

} // namespace tarvel::cli
