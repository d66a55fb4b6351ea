// Fuzzes the reply reader with any byte stream from the register, time-outs anywhere in it and
// sends that fail, and checks the reply text and the reads against what the bytes allow.
//
// Input: the first byte says which sends fail (send i fails when bit i % 8 is set); the rest is
// the read script, each byte one read, except 0xFF: "FF FF" is one read bringing 0xFF and
// "FF k" (k below 0xFF) is k + 1 reads that time out; a lone 0xFF at the end is one time-out.
// Reads past the script time out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "link/control_bytes.h"
#include "link/hex_text.h"
#include "link/reply_reader.h"
#include "tests/support/scripted_port.h"

namespace tarvel::fuzz {
namespace {

using test::ReadEvent;

constexpr std::uint8_t kEscape = 0xFF;
constexpr std::size_t kMostReads = 203;
constexpr std::size_t kStxReads = 50;
constexpr std::size_t kFrameReads = 100;
constexpr std::size_t kLongestReply = 2 + 2 * kFrameReads;

std::vector<ReadEvent> decodeScript(const std::uint8_t *data, std::size_t size) {
    std::vector<ReadEvent> script;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != kEscape) {
            script.push_back(data[i]);
        } else if (i + 1 == size) {
            script.push_back(test::kTimeout);
        } else if (data[++i] == kEscape) {
            script.push_back(kEscape);
        } else {
            script.insert(script.end(), std::size_t{data[i]} + 1, test::kTimeout);
        }
    }
    return script;
}

// The scripted port with a failing send wherever the input's pattern says so.
class FlakyPort : public test::ScriptedPort {
public:
    FlakyPort(std::vector<ReadEvent> script, std::uint8_t failures)
        : ScriptedPort(std::move(script)), failures_(failures) {}

    bool SendByte(std::uint8_t byte) override {
        sendSucceeds = ((failures_ >> (sent.size() % 8)) & 1) == 0;
        return ScriptedPort::SendByte(byte);
    }

private:
    std::uint8_t failures_;
};

ReadEvent eventAt(const std::vector<ReadEvent> &script, std::size_t index) {
    return index < script.size() ? script[index] : test::kTimeout;
}

struct ExpectedFrame {
    std::string text;  // the reply text the frame should give
    std::size_t reads; // reads the frame should take, after its STX
};

// The frame as it should be read from script position `from` on: a time-out ends it before
// the read that timed out is counted as data, an ETX not escaped by DLE ends it after itself,
// and 100 reads end it in any case.
ExpectedFrame expectedFrame(const std::vector<ReadEvent> &script, std::size_t from) {
    std::vector<std::uint8_t> raw;
    std::size_t reads = 0;
    bool escaped = false;
    while (reads < kFrameReads) {
        const ReadEvent event = eventAt(script, from + reads);
        ++reads;
        if (!event) break;
        raw.push_back(*event);
        const bool etxEndsFrame = *event == ctl::ETX && !escaped;
        escaped = !escaped && *event == ctl::DLE;
        if (etxEndsFrame) break;
    }
    // Undo the escapes: DLE DLE and DLE ETX stand for the second byte alone; a DLE before
    // anything else is data itself.
    std::string text = byteToHex(ctl::STX);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const bool pair = raw[i] == ctl::DLE && i + 1 < raw.size() &&
                          (raw[i + 1] == ctl::DLE || raw[i + 1] == ctl::ETX);
        if (pair) ++i;
        text += byteToHex(raw[i]);
    }
    return {text, reads};
}

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

void checkReplyText(const std::string &reply) {
    check(reply.size() <= kLongestReply, "the reply holds at most 2 + 2*100 digits");
    check(reply.size() % 2 == 0, "the reply has two digits per byte");
    for (const char c : reply)
        check(isUpperHex(c), "the reply holds upper-case hexadecimal digits only");
    check(reply.empty() || reply.starts_with("02"), "a reply starts with the STX");
}

// The reads of a reader that sees no ENQ: 51, or fewer where the register's NAK was followed by
// a read that brought nothing (it refused the frame, and the wait ends there).
std::size_t readsWithoutEnq(const std::vector<ReadEvent> &script) {
    std::uint8_t held = 0x00;
    if (const ReadEvent first = eventAt(script, 0)) held = *first;
    for (std::size_t k = 1; k <= 50; ++k) {
        const ReadEvent event = eventAt(script, k);
        if (!event && held == ctl::NAK) return k + 1;
        if (event) held = *event;
    }
    return 51;
}

// Where the sends stood and what they were: EOTs only while waiting for the ENQ, then ACK after
// the ENQ and ACK after the checksum, the last followed by exactly one read.
void checkHandshake(const FlakyPort &port, const std::string &reply,
                    const std::vector<ReadEvent> &script) {
    std::vector<std::size_t> acks;
    for (std::size_t i = 0; i < port.sent.size(); ++i) {
        const std::uint8_t byte = port.sent[i];
        check(byte == ctl::EOT || byte == ctl::ACK, "only EOT and ACK are sent");
        if (byte == ctl::ACK)
            acks.push_back(i);
        else
            check(acks.empty(), "no EOT after the ACK to the ENQ");
    }
    if (acks.empty()) {
        check(reply.empty(), "no reply without an ENQ");
        check(port.reads == readsWithoutEnq(script),
              "a reader that saw no ENQ stops after 51 reads, or at the silence after a NAK");
        return;
    }
    check(acks.size() == 2, "an announced reply is answered with two ACKs");
    check(acks.back() == port.sent.size() - 1, "the ACK after the checksum is the last send");
    const std::size_t frameStart = port.readsBeforeSend[acks.front()];
    const std::size_t closingAck = port.readsBeforeSend[acks.back()];
    check(port.reads == closingAck + 1, "one read after the last ACK, for the closing EOT");
    check(frameStart >= 2 && frameStart <= 51, "the ENQ comes within 51 reads");

    std::optional<std::size_t> stx;
    for (std::size_t k = 0; k < kStxReads && !stx; ++k) {
        if (eventAt(script, frameStart + k) == ctl::STX) stx = frameStart + k;
    }
    if (!stx) {
        check(reply.empty(), "no reply when no STX came within 50 reads");
        check(closingAck == frameStart + kStxReads + 1, "50 reads wait for the STX");
        return;
    }
    const ExpectedFrame expected = expectedFrame(script, *stx + 1);
    check(reply == expected.text, "the reply is the frame the register sent, escapes undone");
    check(closingAck == *stx + 1 + expected.reads + 1,
          "the frame ends where its bytes say, and one read takes the checksum");
}

} // namespace
} // namespace tarvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tarvel::fuzz;
    if (size == 0) return 0;
    const std::vector<tarvel::test::ReadEvent> script = decodeScript(data + 1, size - 1);
    FlakyPort port(script, data[0]);
    const std::string reply = tarvel::readReply(port);

    check(port.reads <= kMostReads, "a reply read makes at most 203 reads");
    checkReplyText(reply);
    checkHandshake(port, reply, script);
    return 0;
}
