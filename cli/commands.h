// The tool's commands: each runs one exchange of exchanges/ on the serial port and turns its
// results into the window's texts (one per line) and the same facts as JSON fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/json_value.h"
#include "exchanges/exchange_context.h"
#include "link/port_names.h"
#include "link/serial_port.h"

namespace tarvel::cli {

// What every exchange needs, read once before it starts.
struct LinkSetup {
    std::string portName;  // as typed, e.g. "COM3" or a device path
    std::string speedText; // as typed, for the texts that quote it
    std::uint32_t speed = 0;
    std::uint8_t password = 0;
};

struct CommandReport {
    int exitStatus = 0;
    std::vector<std::string> lines;    // standard output, UTF-8
    std::vector<std::string> messages; // standard error, UTF-8
    JsonValue json = JsonValue::object();
};

CommandReport runConnectCommand(SerialPort &port, const LinkSetup &setup,
                                const ExchangeContext &context);
CommandReport runSearchCommand(SerialPort &port, const LinkSetup &setup,
                               const ExchangeContext &context);
CommandReport runStatusCommand(SerialPort &port, const LinkSetup &setup,
                               const ExchangeContext &context);
CommandReport runModeCommand(SerialPort &port, const LinkSetup &setup,
                             const ExchangeContext &context);
// `lines`: Windows-1251 bytes with their markup, one printed line each.
CommandReport runPrintCommand(SerialPort &port, const LinkSetup &setup,
                              const std::vector<std::string> &lines,
                              const ExchangeContext &context);
// COM1…COM9: the device each resolves to, what it is, and whether it opens now.
CommandReport runPortsCommand(SerialPort &port, const PortNameContext &names);

// The progress line of a report, for standard error ("" for none).
std::string progressText(const ExchangeProgress &progress);

} // namespace tarvel::cli
