// Misbehaviour on request: the ways the register can break the reply handshake, each for every
// command frame or for the N-th good one only.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

enum class FaultKind {
    SilentAfterFrame, // no ACK, nothing at all
    FrameAnswer,      // another byte in place of the ACK, then idle
    NoEnq,            // ACK, take the EOT, never announce the reply
    EnqDelay,         // wait before announcing the reply
    SilentAfterEnq,   // announce the reply, take the ACK, never send it
    Garbage,          // stray bytes before the reply's STX
    CutReply,         // STX and only the first K bytes of the escaped data
    NoEtx,            // STX and all data, then nothing
    Flood,            // a stream of 'A' in place of the reply
    Hangup,           // the register goes away and comes back on a new pseudo-terminal
};

struct Fault {
    FaultKind kind;
    std::vector<std::uint8_t> bytes; // FrameAnswer (one byte), Garbage
    unsigned long amount = 0;        // EnqDelay (ms), CutReply (K), Flood (count)
    std::optional<unsigned long> onlyFrame;
};

// "NAME[=ARG][@N]"; throws std::invalid_argument naming what is wrong.
Fault parseFault(std::string_view text);

// Everything that goes wrong with one command frame.
struct FrameFaults {
    bool silentAfterFrame = false;
    std::optional<std::uint8_t> frameAnswer;
    bool noEnq = false;
    std::chrono::milliseconds enqDelay{0};
    bool silentAfterEnq = false;
    std::vector<std::uint8_t> garbage;
    std::optional<std::size_t> cutReply;
    bool noEtx = false;
    std::optional<unsigned long> flood;
    bool hangup = false;
};

// The faults that apply to the good command frame with this number (counted from 1).
FrameFaults faultsForFrame(const std::vector<Fault> &faults, unsigned long frameNumber);

} // namespace sim
