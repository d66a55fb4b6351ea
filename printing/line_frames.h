// The four frames that print one receipt line: plain, double, bold and the line carrying the
// fiscal-memory sign. Each builder returns the whole frame; the caller sends it byte by byte.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvel {

// The fiscal-memory-sign line builds its frame here; it keeps the last such frame.
using PrintBuffer = std::array<std::uint8_t, 70>;

// `line` is Windows-1251 text, sent recoded into the register's code page. Every frame runs
// STX, 0x00, password, command ... ETX, checksum, the checksum being the XOR of all bytes from
// the password through ETX.

// Command 0x4C, the recoded characters as they are.
std::vector<std::uint8_t> buildPlainLineFrame(std::string_view line, std::uint8_t password);

// Command 0x4C, each character other than the blank preceded by 0x09 (double width).
std::vector<std::uint8_t> buildDoubleLineFrame(std::string_view line, std::uint8_t password);

// Command 0x87 with its eleven parameter bytes, each character other than the blank preceded by
// 0x09.
std::vector<std::uint8_t> buildBoldLineFrame(std::string_view line, std::uint8_t password);

// Command 0x4C; from twelve characters on, characters 8 to 11 give way to the fiscal-memory
// sign. `line` still starts with its '^'.
std::vector<std::uint8_t> buildFiscalSignLineFrame(std::string_view line, std::uint8_t password,
                                                   PrintBuffer &buffer);

// Zero-fills the whole buffer.
void Obnul2(PrintBuffer &buffer);

// XOR of the buffer's positions 2 to 59.
std::uint8_t Shet_ks_buff(const PrintBuffer &buffer);

} // namespace tarvel
