// Reading the speed text.
#include "link/speed_text.h"

#include <cstdint>

namespace tarvel {
namespace {

// Turns typed text into a signed number, then into the unsigned speed a port takes. readSpeedText
// strips blanks, sign and base prefix in that order, so "-$10" reads as -16, while "$-10" fails
// when digitValue returns -1 for the minus.
int digitValue(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> readSpeedText(std::string_view t) {
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    // A bare "-", "$" or "0x" is empty by now; without this check it would read as 0.
    if (t.empty()) return std::nullopt;
    // Accumulated as a magnitude that may reach 2^31, the size of the most negative value.
    std::int64_t value = 0;
    for (const char c : t) {
        const int digit = digitValue(c, base);
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so the next multiplication starts from at most 2^31 and cannot
        // overflow 64 bits, however long the text.
        if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    // "2147483648" passes the loop and stops here; with a minus it fits.
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::optional<std::uint32_t> lineSpeedFromText(std::string_view text) {
    const std::optional<std::int32_t> value = readSpeedText(text);
    if (!value) return std::nullopt;
    // Conversion is modulo 2^32: -1 becomes 4294967295, which isLineSpeed rejects.
    return static_cast<std::uint32_t>(*value);
}

bool isLineSpeed(std::uint32_t speed) {
    return speed >= 1 && speed <= static_cast<std::uint32_t>(INT32_MAX);
}

} // namespace tarvel
