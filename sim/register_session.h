// The register's side of the link: answering presence probes, taking in command frames and
// running the reply handshake (ACK, the tool's EOT, ENQ, the tool's ACK, the reply frame, the
// tool's ACK, EOT), with the faults asked for on the command line.
#pragma once

#include "command_frame.h"
#include "options.h"
#include "receipt_tape.h"
#include "register_line.h"

namespace sim {

class RegisterSession {
public:
    RegisterSession(const SimOptions &options, RegisterLine &line, ReceiptTape &tape);

    // Serves the line until a stop is requested.
    void run();

private:
    void answerProbe();
    void takeFrame();
    void handleFrame(const CommandFrame &frame);
    bool awaitFromTool(std::uint8_t wanted);
    void sendNoise(std::uint8_t byte, unsigned long count);

    const SimOptions &options_;
    RegisterLine &line_;
    ReceiptTape &tape_;
    unsigned long probes_ = 0;
    unsigned long goodFrames_ = 0;
    unsigned long printedLines_ = 0;
};

} // namespace sim
