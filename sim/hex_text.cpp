// Hexadecimal and decimal option values.
#include "hex_text.h"

#include <charconv>

namespace sim {

namespace {

// Strict parsing of option values: the whole text must fit the expected form, or the caller gets
// nullopt and no partial result. Hex digits of either case are read in pairs, high digit first, so
// "1f" becomes 1 * 16 + 15 = 31.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::optional<std::vector<std::uint8_t>> bytesFromHex(std::string_view digits) {
    if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        int high = digitValue(digits[i]);
        int low = digitValue(digits[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> fieldFromHex(std::string_view digits, std::size_t count) {
    if (digits.size() != 2 * count) return std::nullopt;
    return bytesFromHex(digits);
}

std::optional<unsigned long> decimalNumber(std::string_view text) {
    unsigned long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit, so the end check is what
    // refuses "12x". A value too large for unsigned long sets the error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace sim
