// Hexadecimal text in both directions.
#include "link/hex_text.h"

#include <cstddef>

namespace tarvel {

namespace {

// Only the Latin lower-case letters are raised; the password text may hold Cyrillic bytes,
// which must stay as they are (and then count as invalid).
char raiseLatin(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::uint64_t HexToInt(std::string_view text) {
    std::size_t length = text.size();
    if (length > 0 && raiseLatin(text[length - 1]) == 'H') --length;
    // The character count is one byte wide: 256 digits look like none at all.
    const std::size_t examined = length % 256;

    std::uint64_t value = 0;
    for (std::size_t i = 0; i < examined; ++i) {
        const char c = raiseLatin(text[i]);
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value += static_cast<std::uint64_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value += static_cast<std::uint64_t>(c - 'A' + 10);
        } else {
            return 0;
        }
    }
    return value;
}

std::optional<std::uint8_t> strictPasswordByte(std::string_view text) {
    std::size_t length = text.size();
    if (length > 0 && raiseLatin(text[length - 1]) == 'H') --length;
    // Beyond sixteen digits HexToInt shifts the oldest ones out: such a text is no byte.
    if (length == 0 || length > 16) return std::nullopt;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = raiseLatin(text[i]);
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return std::nullopt;
    }
    const std::uint64_t value = HexToInt(text);
    if (value > 0xFF) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::uint8_t passwordByte(std::string_view text) {
    return static_cast<std::uint8_t>(HexToInt(text) & 0xFF);
}

std::string byteToHex(std::uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0x0F]};
}

std::string bytesToHex(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes)
        text += byteToHex(byte);
    return text;
}

} // namespace tarvel
