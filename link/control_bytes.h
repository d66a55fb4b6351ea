// Control bytes of the register's serial protocol: frame delimiters, the handshake and the
// escape byte.
#pragma once

#include <cstdint>

namespace tarvel::ctl {

constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t ETX = 0x03;
constexpr std::uint8_t EOT = 0x04;
constexpr std::uint8_t ENQ = 0x05;
constexpr std::uint8_t ACK = 0x06;
constexpr std::uint8_t DLE = 0x10;
constexpr std::uint8_t NAK = 0x15;

} // namespace tarvel::ctl
