// The six-byte short command frame (STX, 0x00, password, command, ETX, checksum) and the
// 60-byte scratch buffer whose XOR gives its checksum; where the password and the command stand
// in every frame the tool sends, and where the result code stands in the register's reply.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvel {

using CommandBuffer = std::array<std::uint8_t, 60>;
using ShortFrame = std::array<std::uint8_t, 6>;

constexpr std::uint8_t kStatusCommand = 0x3F;
constexpr std::uint8_t kModeCommand = 0x45;

// Every frame the tool sends, short or a print line, starts STX, 0x00, password, command.
constexpr std::size_t passwordOffset = 2;
constexpr std::size_t commandOffset = 3;
// The register's reply carries its result code in frame byte 2, the second after STX.
constexpr std::size_t resultCodeOffset = 2;

// The two digits of frame byte `k` of a reply held as ReplyHex (STX is byte 0, at characters 1
// and 2); empty when the reply is too short to hold that byte.
std::string_view replyByte(std::string_view replyHex, std::size_t k);

// The result code's two digits, characters 5 and 6 of ReplyHex; empty when the reply is too
// short to hold one, as a reply that never began or a frame of STX and ETX alone.
std::string_view resultCode(std::string_view replyHex);

// Frame byte `k` as a number, read from the two upper-case digits the reply reader writes;
// nullopt when the reply is too short to hold it or the two characters are no such digits.
std::optional<std::uint8_t> replyByteValue(std::string_view replyHex, std::size_t k);

// The result code as a number; nullopt when the reply holds none.
std::optional<std::uint8_t> resultCodeByte(std::string_view replyHex);

// Zero-fills the whole buffer.
void Obnul(CommandBuffer &buffer);

// XOR of all 60 bytes of the buffer.
std::uint8_t Shet_ks(const CommandBuffer &buffer);

// Builds the frame for `command`; the buffer is cleared and left holding password, command and
// ETX in its first three bytes, as the checksum was computed over it.
ShortFrame buildShortCommandFrame(std::uint8_t password, std::uint8_t command,
                                  CommandBuffer &buffer);

} // namespace tarvel
