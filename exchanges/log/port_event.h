// One thing that happened on the serial port during an exchange, as the recording port saw it:
// a byte each way, a read that brought nothing, an open or a close, the idle drain's count.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvel {

using LogClock = std::chrono::steady_clock;

struct PortEvent {
    enum class Kind {
        Sent,        // `byte` went out
        SendFailed,  // `byte` could not be written
        Received,    // `byte` came in
        ReadTimeout, // nothing came within `inputMs`
        ReadClosed,  // a read on a closed port
        ReadStopped, // a read woken by a stop request
        Opened,      // `text` port name, `speed`
        OpenFailed,  // `text` port name, `speed`, `detail` why
        Closed,
        Drained, // the idle drain threw away `count` bytes
        Stray,   // bytes came where nothing was expected: `text` holds them
        Heading, // an exchange begins: `text` what started it, `detail` the wall-clock time
        Note,    // the port's own line about its opening: `text`
    };
    Kind kind = Kind::Sent;
    LogClock::time_point at{};
    std::uint8_t byte = 0;
    std::size_t count = 0;
    int inputMs = 0;
    std::uint32_t speed = 0;
    // For Sent and SendFailed: the byte's place among the bytes sent since the last read (or
    // since a frame was announced), and the announced frame's length, 0 when none was. So the
    // log knows where a frame begins whenever it starts listening.
    std::size_t position = 0;
    std::size_t frameLength = 0;
    std::string text;
    std::string detail;
};

} // namespace tarvel
