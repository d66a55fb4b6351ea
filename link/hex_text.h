// Hexadecimal text in both directions: the password field read as a number, and bytes written
// as the two-digit texts the tool keeps its probe answers and replies in.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvel {

// Reads single-byte text as hexadecimal digits. Letters a-z count as upper case, one trailing
// 'H' is dropped, only (length modulo 256) characters are looked at, and any character that is
// not a digit makes the whole value 0. Digits beyond sixteen shift the oldest ones out.
std::uint64_t HexToInt(std::string_view text);

// The access password byte of a command frame: the low eight bits of HexToInt.
std::uint8_t passwordByte(std::string_view text);

// The strict reading the terminal tool holds typed passwords to: one to sixteen hexadecimal
// digits (either case), one trailing 'H' allowed, a value within one byte. The byte it gives
// is the one passwordByte gives for the same text; nullopt for any other text.
std::optional<std::uint8_t> strictPasswordByte(std::string_view text);

// Two upper-case hexadecimal digits, "0A" for 10.
std::string byteToHex(std::uint8_t byte);

// Two digits a byte with nothing between, the form ReplyHex holds a frame in.
std::string bytesToHex(std::span<const std::uint8_t> bytes);

} // namespace tarvel
