// Where everything stands in a line frame: the two print commands, the bold command's
// parameters, the double-width prefix, the fiscal-memory sign and the text. The frame builders
// write by it and the exchange log reads sent frames back by it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/command_frame.h"

namespace tarvel {

// A line in plain or double-width type, or with the fiscal-memory sign.
inline constexpr std::uint8_t kLineCommand = 0x4C;
// A line in bold type, with its parameters before the text.
inline constexpr std::uint8_t kBoldCommand = 0x87;
// Put the register into bold type; they XOR to zero, so the checksum does not see them.
inline constexpr std::array<std::uint8_t, 11> kBoldParameters = {0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                                                                 0x01, 0x01, 0x00, 0x00, 0x00};
// Prints the character after it double width.
inline constexpr std::uint8_t kDoubleWidth = 0x09;
// The two characters of the fiscal-memory sign, each double width.
inline constexpr std::array<std::uint8_t, 4> kFiscalSign = {0x09, 0xFC, 0x09, 0xF2};

// The text (or the bold parameters) follows the command byte.
inline constexpr std::size_t kLineTextPosition = commandOffset + 1;
// The sign covers characters 8 to 11 of its line, frame positions 11 to 14, once the line is
// longer than eleven characters.
inline constexpr std::size_t kFiscalSignPosition = 11;
inline constexpr std::size_t kFiscalSignInText = kFiscalSignPosition - kLineTextPosition;
inline constexpr std::size_t kFiscalSignAfterLength = 11;
// ETX follows the text and the checksum follows ETX: the XOR of every byte from the password
// through ETX.
inline constexpr std::size_t kChecksumFrom = passwordOffset;

} // namespace tarvel
