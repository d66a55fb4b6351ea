// The register's protocol loop.
#include "register_session.h"

#include "faults.h"
#include "replies.h"
#include "signal_events.h"

#include <algorithm>

namespace sim {

namespace {

// A frame that stops for this long is abandoned: the register goes back to waiting.
constexpr auto frameSilence = std::chrono::seconds(1);
// How long the register waits for each answer of the tool in the reply handshake.
constexpr auto handshakeWait = std::chrono::seconds(2);

constexpr std::uint8_t usr1NoiseByte = 0x55;
constexpr std::uint8_t floodByte = 0x41;

} // namespace

RegisterSession::RegisterSession(const SimOptions &options, RegisterLine &line, ReceiptTape &tape)
    : options_(options), line_(line), tape_(tape) {}

void RegisterSession::run() {
    while (!stopRequested()) {
        if (noiseRequested()) {
            clearNoiseRequest();
            sendNoise(usr1NoiseByte, options_.floodOnUsr1);
            continue;
        }
        auto byte = line_.receive(Deadline::max(), true);
        if (!byte) continue;
        // Anything but a probe or the start of a frame means nothing to an idle register.
        if (*byte == ENQ)
            answerProbe();
        else if (*byte == STX)
            takeFrame();
    }
}

void RegisterSession::answerProbe() {
    ++probes_;
    auto special = options_.probeAt.find(probes_);
    const ProbeReply &reply = special != options_.probeAt.end() ? special->second : options_.probe;
    if (!reply.silent) line_.send(reply.byte);
}

void RegisterSession::takeFrame() {
    FrameReader reader;
    for (;;) {
        auto byte = line_.receive(Clock::now() + frameSilence);
        if (!byte) return;
        switch (reader.take(*byte)) {
        case FrameReader::Progress::More:
            continue;
        case FrameReader::Progress::TooLong:
            return;
        case FrameReader::Progress::BadChecksum:
            line_.send(NAK);
            return;
        case FrameReader::Progress::Complete:
            // The byte after STX is always zero in a frame the register accepts.
            if (reader.frame().zero != 0x00)
                line_.send(NAK);
            else
                handleFrame(reader.frame());
            return;
        }
    }
}

void RegisterSession::handleFrame(const CommandFrame &frame) {
    FrameFaults faults = faultsForFrame(options_.faults, ++goodFrames_);
    if (faults.hangup) {
        line_.hangUp();
        return;
    }
    if (faults.silentAfterFrame) return;
    if (faults.frameAnswer) {
        line_.send(*faults.frameAnswer);
        return;
    }
    if (!line_.send(ACK)) return;

    std::uint8_t printResult = options_.printResult;
    if (isPrintCommand(frame)) {
        auto special = options_.printResultAt.find(++printedLines_);
        if (special != options_.printResultAt.end()) printResult = special->second;
    }
    std::vector<std::uint8_t> data = replyData(frame, options_, printResult);
    // The line is on paper once the register has accepted it and found nothing wrong.
    if (isPrintCommand(frame) && data[1] == 0x00) tape_.print(tapeLine(frame));

    if (!awaitFromTool(EOT) || faults.noEnq) return;
    if (faults.enqDelay.count() > 0) line_.listenUntil(Clock::now() + faults.enqDelay);
    if (!line_.send(ENQ) || !awaitFromTool(ACK) || faults.silentAfterEnq) return;
    if (!line_.send(faults.garbage)) return;
    if (faults.flood) {
        sendNoise(floodByte, *faults.flood);
        return;
    }

    std::vector<std::uint8_t> escaped = escapeReplyData(data);
    if (faults.cutReply) {
        escaped.resize(std::min(*faults.cutReply, escaped.size()));
        faults.noEtx = true;
    }
    // The whole frame in one burst, so that a paced line keeps its rate through it.
    std::vector<std::uint8_t> reply{STX};
    reply.insert(reply.end(), escaped.begin(), escaped.end());
    if (!faults.noEtx) reply.insert(reply.end(), {ETX, replyChecksum(escaped)});
    if (!line_.send(reply) || faults.noEtx || !awaitFromTool(ACK)) return;
    line_.send(EOT);
}

// Waits for one byte of the tool's handshake. Anything else meanwhile, such as the EOT the tool
// repeats while it waits for the ENQ, is passed over.
bool RegisterSession::awaitFromTool(std::uint8_t wanted) {
    Deadline deadline = Clock::now() + handshakeWait;
    while (auto byte = line_.receive(deadline))
        if (*byte == wanted) return true;
    return false;
}

void RegisterSession::sendNoise(std::uint8_t byte, unsigned long count) {
    std::vector<std::uint8_t> noise(count, byte);
    line_.send(noise);
}

} // namespace sim
