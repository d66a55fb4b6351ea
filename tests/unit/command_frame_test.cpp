// The short command frame and the checksum buffer behind it.
#include <gtest/gtest.h>

#include <cstdint>

#include "link/command_frame.h"

namespace tarvel {
namespace {

// Checks that a short command frame has the right six bytes and that its checksum covers what the
// command buffer holds. The tests let buildShortCommandFrame fill a buffer, then compare the frame
// with bytes worked out by hand; xorOf folds the whole buffer in a loop of its own, apart from the
// code under test. The last test calls Shet_ks and Obnul directly.
std::uint8_t xorOf(const CommandBuffer &buffer) {
    std::uint8_t sum = 0;
    for (const std::uint8_t byte : buffer)
        sum ^= byte;
    return sum;
}

TEST(ShortCommandFrame, CarriesPasswordCommandAndChecksum) {
    // 0x3C and 0x46 equal the two masks below, so each brings one command's checksum to 0x00; 0x03
    // has the value of ETX and must still go out as a single byte.
    const std::uint8_t passwords[] = {0x00, 0x01, 0x1E, 0x3C, 0x46, 0x03, 0x80, 0xFF};
    struct Command {
        std::uint8_t code;
        std::uint8_t checksumMask; // command XOR ETX
    };
    const Command commands[] = {{kStatusCommand, 0x3C}, {kModeCommand, 0x46}};

    for (const Command &command : commands) {
        for (const std::uint8_t password : passwords) {
            SCOPED_TRACE(::testing::Message()
                         << "command " << int(command.code) << " password " << int(password));
            CommandBuffer buffer{};
            const ShortFrame frame = buildShortCommandFrame(password, command.code, buffer);
            const ShortFrame expected{
                0x02,         0x00, password,
                command.code, 0x03, static_cast<std::uint8_t>(password ^ command.checksumMask)};
            EXPECT_EQ(frame, expected);
            EXPECT_EQ(frame[5], xorOf(buffer));
        }
    }
}

TEST(ShortCommandFrame, BufferHoldsOnlyThisFramesBytes) {
    CommandBuffer buffer;
    buffer.fill(0xA5); // whatever an earlier use left behind
    buildShortCommandFrame(0x12, kModeCommand, buffer);
    // Reuses the buffer without clearing it, so bytes of the first frame would show up below.
    const ShortFrame frame = buildShortCommandFrame(0x7E, kStatusCommand, buffer);

    EXPECT_EQ(buffer[0], 0x7E);
    EXPECT_EQ(buffer[1], kStatusCommand);
    EXPECT_EQ(buffer[2], 0x03);
    for (std::size_t i = 3; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0) << "byte " << i + 1;
    EXPECT_EQ(frame[5], 0x7E ^ 0x3C);
}

TEST(ShortCommandFrame, ObnulAndShetKsCoverAllSixtyBytes) {
    CommandBuffer buffer{};
    buffer[0] = 0x01;
    buffer[59] = 0x80;
    // The sum is 0x01 ^ 0x80 ^ 0x0F = 0x8E; a loop that missed byte 59 would give 0x0E.
    buffer[30] = 0x0F;
    EXPECT_EQ(Shet_ks(buffer), 0x8E);
    Obnul(buffer);
    EXPECT_EQ(buffer, CommandBuffer{});
    EXPECT_EQ(Shet_ks(buffer), 0x00);
}

} // namespace
} // namespace tarvel
