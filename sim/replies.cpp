// Reply contents and their line form.
#include "replies.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

// The only parameter set of command 0x87 the register knows: bold text.
constexpr std::array<std::uint8_t, styledLineParameterCount> boldParameters = {
    0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00};

std::vector<std::uint8_t> statusReply(const SimOptions &o) {
    std::vector<std::uint8_t> data = {statusCommand, o.statusResult, 0x00};
    data.insert(data.end(), o.date.begin(), o.date.end());     // bytes 4..6
    data.insert(data.end(), o.time.begin(), o.time.end());     // bytes 7, 8
    data.insert(data.end(), {0x00, 0x00});                     // bytes 9, 10
    data.insert(data.end(), o.serial.begin(), o.serial.end()); // bytes 11..14
    data.push_back(o.model);                                   // byte 15
    data.insert(data.end(), {0x00, 0x00});                     // bytes 16, 17
    data.push_back(o.mode);                                    // byte 18
    data.insert(data.end(), {0x00, 0x00});                     // bytes 19, 20
    data.insert(data.end(), o.shifts.begin(), o.shifts.end()); // bytes 21, 22
    data.insert(data.end(), {0x00, 0x00});                     // bytes 23, 24
    return data;
}

// A frame the register cannot carry out as sent: a query with text after the command, a
// styled line with another parameter set, or a command it does not know.
bool wellFormed(const CommandFrame &frame) {
    switch (frame.command) {
    case statusCommand:
    case modeCommand:
        return frame.text.empty();
    case printLineCommand:
        return true;
    case printStyledLineCommand:
        return std::equal(frame.parameters.begin(), frame.parameters.end(), boldParameters.begin(),
                          boldParameters.end());
    default:
        return false;
    }
}

} // namespace

bool isPrintCommand(const CommandFrame &frame) {
    return (frame.command == printLineCommand || frame.command == printStyledLineCommand) &&
           wellFormed(frame);
}

std::vector<std::uint8_t> replyData(const CommandFrame &frame, const SimOptions &options,
                                    std::uint8_t printResult) {
    if (!wellFormed(frame)) return {frame.command, notCarriedOut};
    if (options.password && frame.password != *options.password)
        return {frame.command, wrongPassword};
    switch (frame.command) {
    case statusCommand:
        return statusReply(options);
    case modeCommand: {
        std::vector<std::uint8_t> data = {modeCommand};
        data.insert(data.end(), options.modeReply.begin(), options.modeReply.end());
        return data;
    }
    default:
        return {frame.command, printResult};
    }
}

std::vector<std::uint8_t> escapeReplyData(const std::vector<std::uint8_t> &data) {
    std::vector<std::uint8_t> escaped;
    for (std::uint8_t byte : data) {
        if (byte == DLE || byte == ETX) escaped.push_back(DLE);
        escaped.push_back(byte);
    }
    return escaped;
}

std::uint8_t replyChecksum(const std::vector<std::uint8_t> &escapedData) {
    std::uint8_t sum = ETX;
    for (std::uint8_t byte : escapedData)
        sum ^= byte;
    return sum;
}

} // namespace sim
