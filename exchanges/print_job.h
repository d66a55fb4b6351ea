// "Печать" as an operation: each line of the sample receipt, in its markup's style, one probe
// and one frame each; a line the register is not ready for is passed over without a word.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exchanges/exchange_context.h"
#include "link/probe_answer.h"
#include "link/serial_port.h"
#include "printing/line_markup.h"
#include "printing/print_text.h"

namespace tarvel {

struct PrintedLine {
    ProbeAnswer probe = ProbeAnswer::None;
    std::string probeAnswer; // the same as the window's text: "06", "15" or "00"
    bool sent = false;       // the frame went out and a reply was read
    // The register took the frame (its ACK or ENQ came): the line counts as printed, whatever
    // became of the reply that followed.
    bool acknowledged = false;
    bool complete = false; // that reply came whole, to its ETX
    bool refused = false;  // the register answered the frame with NAK and nothing more
    std::string replyHex;
    std::optional<std::uint8_t> resultCode; // when the reply reached it
    std::string resultReport;               // panel 1 after the reply; empty unless `sent`
};

struct PrintJobResult {
    std::vector<PrintedLine> lines; // one per line tried; fewer than given when stopped
    bool stopped = false;
    // A line held a byte the register must not get: nothing was sent, the port was not touched.
    std::optional<UnprintableCharacter> refused;
};

// `lines` are Windows-1251 bytes with their markup ("!" bold, "?" double, "^" fiscal sign). The
// front ends check the operator's text with encodePrintText before they open the port; the job
// checks again with findUnprintable and refuses a control byte before it sends anything.
// `onLine` is called on the exchange's thread after each line.
PrintJobResult runPrintJob(SerialPort &port, const std::vector<std::string> &lines,
                           std::uint8_t password, const ExchangeContext &context,
                           const std::function<void(int index, const PrintedLine &)> &onLine = {});
// The same for lines whose style is already chosen.
PrintJobResult runPrintJob(SerialPort &port, const std::vector<MarkedLine> &lines,
                           std::uint8_t password, const ExchangeContext &context,
                           const std::function<void(int index, const PrintedLine &)> &onLine = {});

} // namespace tarvel
