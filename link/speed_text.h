// The speed box's text as a whole number: decimal, or hexadecimal after "$" or "0x".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarvel {

// Optional leading blanks, a sign, then decimal digits or hexadecimal after "$" or "0x", within
// a signed 32-bit integer. Anything else, the empty text included, is not a number.
std::optional<std::int32_t> readSpeedText(std::string_view text);

// The line speed the speed box's text asks for, for every front end: the text read as above,
// the number taken as the port's unsigned 32-bit speed. A negative number wraps round to a
// speed no port takes, as the window has always passed it on; the terminal tool refuses it
// (and 0) beforehand with isLineSpeed. Nothing when the text is no whole number.
std::optional<std::uint32_t> lineSpeedFromText(std::string_view text);

// False for the speeds that came from a negative number or zero.
bool isLineSpeed(std::uint32_t speed);

} // namespace tarvel
