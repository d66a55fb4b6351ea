// The command frame state machine.
#include "command_frame.h"

namespace sim {

namespace {

// Far above any line the tool can print; a longer run without ETX is line noise.
constexpr std::size_t maxTextBytes = 4096;

} // namespace

// sum_ is the XOR of the bytes from the password through ETX, without the zero byte. Password
// 0x30, command 0x3F and no text give 0x30 ^ 0x3F ^ 0x03 = 0x0C as the expected checksum. Nothing
// resets the state, so each frame needs a fresh reader.
FrameReader::Progress FrameReader::take(std::uint8_t byte) {
    switch (expect_) {
    case Expect::Zero:
        frame_.zero = byte;
        expect_ = Expect::Password;
        return Progress::More;
    case Expect::Password:
        frame_.password = byte;
        sum_ ^= byte;
        expect_ = Expect::Command;
        return Progress::More;
    case Expect::Command:
        frame_.command = byte;
        sum_ ^= byte;
        expect_ = byte == printStyledLineCommand ? Expect::Parameters : Expect::Text;
        return Progress::More;
    case Expect::Parameters:
        frame_.parameters.push_back(byte);
        sum_ ^= byte;
        if (frame_.parameters.size() == styledLineParameterCount) expect_ = Expect::Text;
        return Progress::More;
    case Expect::Text:
        // Added before the ETX test, because ETX itself belongs to the checksum.
        sum_ ^= byte;
        if (byte == ETX) {
            expect_ = Expect::Checksum;
            return Progress::More;
        }
        // After 4096 text bytes an ETX is still accepted; only another text byte is refused.
        if (frame_.text.size() == maxTextBytes) return Progress::TooLong;
        frame_.text.push_back(byte);
        return Progress::More;
    case Expect::Checksum:
        return byte == sum_ ? Progress::Complete : Progress::BadChecksum;
    }
    return Progress::TooLong;
}

} // namespace sim
