// The speed box's text as a whole number: decimal, or hexadecimal after "$" or "0x".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvel {

// Optional leading blanks, a sign, then decimal digits or hexadecimal after "$" or "0x", within
// a signed 32-bit integer. Anything else, the empty text included, is not a number.
std::optional<std::int32_t> readSpeedText(std::string_view text);

} // namespace tarvel
