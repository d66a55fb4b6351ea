// What the register answers to each command, and how a reply goes on the line: DLE before each
// data byte 0x10 or 0x03, ETX, then the XOR of everything after STX through ETX as sent.
#pragma once

#include "command_frame.h"
#include "options.h"

#include <cstdint>
#include <vector>

namespace sim {

// Result code for a command the register does not carry out: "not in this mode".
constexpr std::uint8_t notCarriedOut = 0x66;
// Result code for a frame whose password is not the register's.
constexpr std::uint8_t wrongPassword = 0x8C;

// The data bytes of the reply (between STX and ETX, before escaping). `printResult` is the
// result code of a print line; the other commands take theirs from the options.
std::vector<std::uint8_t> replyData(const CommandFrame &frame, const SimOptions &options,
                                    std::uint8_t printResult);

bool isPrintCommand(const CommandFrame &frame);

// The data with its escapes, as it goes out between STX and ETX.
std::vector<std::uint8_t> escapeReplyData(const std::vector<std::uint8_t> &data);

// The checksum byte that follows ETX.
std::uint8_t replyChecksum(const std::vector<std::uint8_t> &escapedData);

} // namespace sim
