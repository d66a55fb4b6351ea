// The COM-PORT-OPTION requests and answers.
#include "link/com_port_option.h"

#include <iterator>

namespace tarvel::rfc2217 {
namespace {

// Builds the option payloads that set up a serial line at the far end of a connection, reads the
// payloads that come back and tells which request an answer belongs to. A setting starts in
// lineRequests, becomes bytes in requestPayload, and its reply goes through readAnswer to
// answersRequest. Nothing is kept between calls, so the caller has to remember which requests are
// still open. requestText and valueText only put the same values into words.
const char *commandName(Command command) {
    switch (command) {
    case kSetBaudRate:
        return "SET-BAUDRATE";
    case kSetDataSize:
        return "SET-DATASIZE";
    case kSetParity:
        return "SET-PARITY";
    case kSetStopSize:
        return "SET-STOPSIZE";
    case kSetControl:
        return "SET-CONTROL";
    case kPurgeData:
        return "PURGE-DATA";
    default:
        return "COM-PORT-OPTION";
    }
}

// SET-CONTROL's values fall into groups; an answer names the group's state now.
int controlGroup(std::uint32_t value) {
    if (value <= 3) return 0;  // outbound (or both ways) flow control
    if (value <= 6) return 1;  // BREAK
    if (value <= 9) return 2;  // DTR
    if (value <= 12) return 3; // RTS
    return 4;                  // inbound flow control and the rest
}

} // namespace

// Only the speed varies. The three SET-CONTROL entries belong to different control groups, which
// is what lets answersRequest tell their answers apart.
std::vector<Request> lineRequests(std::uint32_t speed) {
    return {{kSetBaudRate, speed},         {kSetDataSize, kDataSize8},
            {kSetParity, kParityNone},     {kSetStopSize, kStopSize1},
            {kSetControl, kControlNoFlow}, {kSetControl, kControlDtrOn},
            {kSetControl, kControlRtsOn},  {kPurgeData, kPurgeBoth}};
}

// Gives the bare command and value: a value byte of 0xFF is not doubled here, and no telnet
// framing is added.
std::vector<std::uint8_t> requestPayload(const Request &request) {
    std::vector<std::uint8_t> payload{request.command};
    if (request.command == kSetBaudRate) {
        // The speed takes four bytes, highest first: 9600 is 0x2580 and goes out as 00 00 25 80.
        for (int shift = 24; shift >= 0; shift -= 8)
            payload.push_back(static_cast<std::uint8_t>(request.value >> shift));
    } else {
        payload.push_back(static_cast<std::uint8_t>(request.value));
    }
    return payload;
}

std::optional<Answer> readAnswer(std::span<const std::uint8_t> payload) {
    // The server's answers carry the command number raised by kServerOffset; a lower byte is no
    // answer, and subtracting from it would go below zero.
    if (payload.empty() || payload[0] < kServerOffset) return std::nullopt;
    const auto command = static_cast<Command>(payload[0] - kServerOffset);
    switch (command) {
    case kSetBaudRate: {
        // The command byte and four value bytes; anything after them is ignored.
        if (payload.size() < 5) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 1; i < 5; ++i)
            value = value << 8 | payload[i];
        return Answer{command, value};
    }
    case kSetDataSize:
    case kSetParity:
    case kSetStopSize:
    case kSetControl:
    case kPurgeData:
        if (payload.size() < 2) return std::nullopt;
        return Answer{command, payload[1]};
    // A command that lineRequests never sends gives nothing, even if its payload is well formed.
    default:
        return std::nullopt;
    }
}

bool answersRequest(const Request &request, const Answer &answer) {
    if (request.command != answer.command) return false;
    if (request.command != kSetControl) return true;
    // A match does not mean the value was accepted: a request for 8 (DTR ON) answered by 9 (DTR
    // OFF) matches, both being group 2, so the caller must compare the values itself.
    return controlGroup(request.value) == controlGroup(answer.value);
}

bool isLineSetting(const Request &request) {
    return request.command == kSetBaudRate || request.command == kSetDataSize ||
           request.command == kSetParity || request.command == kSetStopSize;
}

std::string valueText(Command command, std::uint32_t value) {
    // The value itself is the index in these tables, so their order is fixed: parity 3 reads
    // "EVEN".
    static const char *const parities[] = {"?", "NONE", "ODD", "EVEN", "MARK", "SPACE"};
    static const char *const stopSizes[] = {"?", "1", "2", "1.5"};
    static const char *const controls[] = {"FLOW?",
                                           "NO FLOW CONTROL",
                                           "XON/XOFF",
                                           "HARDWARE FLOW",
                                           "BREAK?",
                                           "BREAK ON",
                                           "BREAK OFF",
                                           "DTR?",
                                           "DTR ON",
                                           "DTR OFF",
                                           "RTS?",
                                           "RTS ON",
                                           "RTS OFF",
                                           "INBOUND FLOW?",
                                           "INBOUND NO FLOW",
                                           "INBOUND XON/XOFF",
                                           "INBOUND HARDWARE",
                                           "DCD FLOW",
                                           "DTR FLOW",
                                           "DSR FLOW"};
    static const char *const purges[] = {"?", "RECEIVE", "TRANSMIT", "BOTH"};
    switch (command) {
    case kSetParity:
        if (value < std::size(parities)) return parities[value];
        break;
    case kSetStopSize:
        if (value < std::size(stopSizes)) return stopSizes[value];
        break;
    case kSetControl:
        if (value < std::size(controls)) return controls[value];
        break;
    case kPurgeData:
        if (value < std::size(purges)) return purges[value];
        break;
    default:
        break;
    }
    // Speeds, data sizes and values beyond a table's end come out as plain decimal numbers.
    return std::to_string(value);
}

std::string requestText(const Request &request) {
    return std::string(commandName(request.command)) + " " +
           valueText(request.command, request.value);
}

} // namespace tarvel::rfc2217
