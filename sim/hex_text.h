// Reading the hexadecimal digits with which the command line gives bytes and fixed-width fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim {

// One or more bytes, two digits each, either case; nothing on an odd count or a stray character.
std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view digits);

// Exactly `count` bytes written as 2 * count digits.
std::optional<std::vector<std::uint8_t>> fieldFromHex(std::string_view digits, std::size_t count);

// A decimal count or number with nothing else around it.
std::optional<unsigned long> decimalNumber(std::string_view text);

} // namespace sim
