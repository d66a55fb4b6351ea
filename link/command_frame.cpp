// The short command frame and its checksum buffer.
#include "link/command_frame.h"

#include <algorithm>

#include "link/control_bytes.h"

namespace tarvel {

void Obnul(CommandBuffer &buffer) {
    buffer.fill(0);
}

std::uint8_t Shet_ks(const CommandBuffer &buffer) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : buffer)
        sum ^= byte;
    return sum;
}

ShortFrame buildShortCommandFrame(std::uint8_t password, std::uint8_t command,
                                  CommandBuffer &buffer) {
    ShortFrame frame{ctl::STX, 0x00, 0x00, 0x00, ctl::ETX, 0x00};
    frame[passwordOffset] = password;
    frame[commandOffset] = command;
    // STX and the zero byte after it stay out of the checksum, which runs from the password
    // through ETX; the buffer is cleared first so no byte of an earlier, longer use leaks in.
    Obnul(buffer);
    std::copy(frame.begin() + passwordOffset, frame.end() - 1, buffer.begin());
    frame[5] = Shet_ks(buffer);
    return frame;
}

std::string_view replyByte(std::string_view replyHex, std::size_t k) {
    if (replyHex.size() < 2 * k + 2) return {};
    return replyHex.substr(2 * k, 2);
}

std::string_view resultCode(std::string_view replyHex) {
    return replyByte(replyHex, resultCodeOffset);
}

namespace {

std::optional<std::uint8_t> upperHexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

} // namespace

std::optional<std::uint8_t> replyByteValue(std::string_view replyHex, std::size_t k) {
    const std::string_view digits = replyByte(replyHex, k);
    if (digits.size() != 2) return std::nullopt;
    const auto high = upperHexDigit(digits[0]);
    const auto low = upperHexDigit(digits[1]);
    if (!high || !low) return std::nullopt;
    return static_cast<std::uint8_t>(*high << 4 | *low);
}

std::optional<std::uint8_t> resultCodeByte(std::string_view replyHex) {
    return replyByteValue(replyHex, resultCodeOffset);
}

} // namespace tarvel
