// A byte port for unit tests: each read takes the next event of a script (a byte, or a
// time-out), reads past the end time out, and every byte sent is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "link/byte_port.h"

namespace tarvel::test {

// What one read brings: a byte, or nothing within the input time-out.
using ReadEvent = std::optional<std::uint8_t>;
inline constexpr ReadEvent kTimeout = std::nullopt;

// Joins runs of events into one script: scriptOf({{ACK, ENQ}, repeated(kTimeout, 3), {STX}}).
inline std::vector<ReadEvent> scriptOf(std::initializer_list<std::vector<ReadEvent>> runs) {
    std::vector<ReadEvent> script;
    for (const std::vector<ReadEvent> &run : runs)
        script.insert(script.end(), run.begin(), run.end());
    return script;
}

inline std::vector<ReadEvent> repeated(ReadEvent event, std::size_t count) {
    return std::vector<ReadEvent>(count, event);
}

class ScriptedPort : public BytePort {
public:
    explicit ScriptedPort(std::vector<ReadEvent> script = {}) : script_(std::move(script)) {}

    bool SendByte(std::uint8_t byte) override {
        sent.push_back(byte);
        readsBeforeSend.push_back(reads);
        return sendSucceeds;
    }

    bool ReadByte(std::uint8_t &byte) override {
        const std::size_t index = reads++;
        if (index >= script_.size() || !script_[index]) return false;
        byte = *script_[index];
        return true;
    }

    std::vector<std::uint8_t> sent;
    std::vector<std::size_t> readsBeforeSend; // reads made before each byte in `sent`
    std::size_t reads = 0;
    bool sendSucceeds = true;

private:
    std::vector<ReadEvent> script_;
};

} // namespace tarvel::test
