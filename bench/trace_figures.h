// Figures read off the simulator's byte trace: how fast the tool answers the register, and how
// many bytes crossed the line, from a given trace entry on.
#pragma once

#include "support/sim_process.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvel::bench {

using testing::TraceEntry;

struct Reaction {
    double seconds;
    std::uint8_t registerByte; // the register's byte the tool answered
    std::uint8_t toolByte;     // the tool's answer
};

// Each byte of the register that the tool's next byte follows directly, with the time between
// the two. A burst from the register counts once, from its last byte, since the tool answers
// only when the whole burst is in.
inline std::vector<Reaction> reactions(const std::vector<TraceEntry> &trace, std::size_t from) {
    std::vector<Reaction> found;
    for (std::size_t i = from; i + 1 < trace.size(); ++i)
        if (trace[i].direction == TraceEntry::Direction::Sent &&
            trace[i + 1].direction == TraceEntry::Direction::Received)
            found.push_back(
                {trace[i + 1].seconds - trace[i].seconds, trace[i].byte, trace[i + 1].byte});
    return found;
}

struct WireCount {
    std::size_t fromTool = 0;
    std::size_t fromRegister = 0;
    std::size_t both() const { return fromTool + fromRegister; }
};

inline WireCount bytesOnWire(const std::vector<TraceEntry> &trace, std::size_t from) {
    WireCount count;
    for (std::size_t i = from; i < trace.size(); ++i)
        ++(trace[i].direction == TraceEntry::Direction::Received ? count.fromTool
                                                                 : count.fromRegister);
    return count;
}

// Seconds the line needs for `bytes` characters of ten bits (start, eight data, stop).
inline double lineSeconds(std::size_t bytes, unsigned bitsPerSecond) {
    return static_cast<double>(bytes) * 10.0 / bitsPerSecond;
}

} // namespace tarvel::bench
