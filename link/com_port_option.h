// The COM-PORT-OPTION of RFC 2217: the requests that set the server's serial line the way the
// register needs it, the server's answers to them, and their names for the exchange log.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarvel::rfc2217 {

enum Command : std::uint8_t {
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kFlowControlSuspend = 8,
    kFlowControlResume = 9,
    kPurgeData = 12,
};
// The server answers a request with its command number plus this.
inline constexpr std::uint8_t kServerOffset = 100;

inline constexpr std::uint32_t kDataSize8 = 8;
inline constexpr std::uint32_t kParityNone = 1;
inline constexpr std::uint32_t kStopSize1 = 1;
inline constexpr std::uint32_t kControlNoFlow = 1;
inline constexpr std::uint32_t kControlDtrOn = 8;
inline constexpr std::uint32_t kControlRtsOn = 11;
inline constexpr std::uint32_t kPurgeBoth = 3;

struct Request {
    Command command;
    std::uint32_t value;
};

// What the register's line needs, in the order it is asked for: the speed, 8 data bits, no
// parity, one stop bit, no flow control, DTR and RTS on, and both buffers purged.
std::vector<Request> lineRequests(std::uint32_t speed);
// A request's subnegotiation bytes (without IAC SB option ... IAC SE).
std::vector<std::uint8_t> requestPayload(const Request &request);

// A server's answer: the command it answers and the value it set.
struct Answer {
    Command command;
    std::uint32_t value;
};
// Nothing when the bytes are no answer to a request (a notification, a short payload).
std::optional<Answer> readAnswer(std::span<const std::uint8_t> payload);

// True when `answer` is the answer to `request` (a SET-CONTROL answer answers the request of
// its own group: flow control, BREAK, DTR or RTS), whatever value it carries.
bool answersRequest(const Request &request, const Answer &answer);
// A request whose different answer means the line is not the register's: the speed and 8N1.
bool isLineSetting(const Request &request);

// "SET-BAUDRATE 115200", "SET-PARITY NONE", "SET-CONTROL DTR ON", "PURGE-DATA BOTH".
std::string requestText(const Request &request);
// The value of an answer in the words of requestText: "9600", "EVEN", "DTR OFF".
std::string valueText(Command command, std::uint32_t value);

} // namespace tarvel::rfc2217
