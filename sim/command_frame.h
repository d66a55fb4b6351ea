// Taking in a command frame from the tool, byte by byte after its STX: the zero byte, the
// password, the command, for the bold line eleven parameter bytes, then text up to ETX and the
// checksum. The header bytes are taken by position, so a password 0x03 does not end the frame.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

constexpr std::uint8_t STX = 0x02;
constexpr std::uint8_t ETX = 0x03;
constexpr std::uint8_t EOT = 0x04;
constexpr std::uint8_t ENQ = 0x05;
constexpr std::uint8_t ACK = 0x06;
constexpr std::uint8_t DLE = 0x10;
constexpr std::uint8_t NAK = 0x15;

constexpr std::uint8_t statusCommand = 0x3F;
constexpr std::uint8_t modeCommand = 0x45;
constexpr std::uint8_t printLineCommand = 0x4C;
constexpr std::uint8_t printStyledLineCommand = 0x87;
constexpr std::size_t styledLineParameterCount = 11;

struct CommandFrame {
    std::uint8_t zero = 0;
    std::uint8_t password = 0;
    std::uint8_t command = 0;
    std::vector<std::uint8_t> parameters;
    std::vector<std::uint8_t> text;
};

class FrameReader {
public:
    enum class Progress {
        More,        // the frame goes on
        Complete,    // checksum right
        BadChecksum, // the register refuses it
        TooLong,     // no ETX within any sensible length: not a frame
    };

    Progress take(std::uint8_t byte);
    const CommandFrame &frame() const { return frame_; }

private:
    enum class Expect { Zero, Password, Command, Parameters, Text, Checksum };

    Expect expect_ = Expect::Zero;
    CommandFrame frame_;
    std::uint8_t sum_ = 0;
};

} // namespace sim
