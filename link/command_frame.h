// The six-byte short command frame (STX, 0x00, password, command, ETX, checksum) and the
// 60-byte scratch buffer whose XOR gives its checksum.
#pragma once

#include <array>
#include <cstdint>

namespace tarvel {

using CommandBuffer = std::array<std::uint8_t, 60>;
using ShortFrame = std::array<std::uint8_t, 6>;

constexpr std::uint8_t kStatusCommand = 0x3F;
constexpr std::uint8_t kModeCommand = 0x45;

// Zero-fills the whole buffer.
void Obnul(CommandBuffer &buffer);

// XOR of all 60 bytes of the buffer.
std::uint8_t Shet_ks(const CommandBuffer &buffer);

// Builds the frame for `command`; the buffer is cleared and left holding password, command and
// ETX in its first three bytes, as the checksum was computed over it.
ShortFrame buildShortCommandFrame(std::uint8_t password, std::uint8_t command,
                                  CommandBuffer &buffer);

} // namespace tarvel
