// The register's reply frame taken in one byte at a time, as the bytes come off the line: STX
// opens it, DLE DLE and DLE ETX inside stand for a data byte 0x10 or 0x03, the first ETX that no
// DLE escapes ends it, and one checksum byte follows. The reply reader feeds it the bytes it
// reads and the exchange log the bytes it records, so both see the same frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvel {

class FrameParser {
public:
    // What a byte given to add() turned out to be.
    enum class Role {
        Outside,  // before the STX, or after the checksum: no part of the frame
        Start,    // the STX that opened the frame
        Data,     // a data byte; a DLE too, until the next byte shows whether it escapes one
        Escaped,  // the byte after an escaping DLE, which now stands in that DLE's place
        End,      // the unescaped ETX that ended the frame
        Checksum, // the byte after that ETX; never verified
    };

    // Takes the next byte from the line. The frame grows by one byte per call at most: the
    // caller bounds it by how many bytes it lets through.
    Role add(std::uint8_t byte);
    // Forgets the frame: the next STX opens a new one.
    void reset();

    bool started() const { return state_ != State::AwaitStx; }
    // The unescaped ETX came; the checksum may still be due.
    bool ended() const { return state_ == State::AwaitChecksum || state_ == State::Done; }
    bool hasChecksum() const { return state_ == State::Done; }
    std::uint8_t checksum() const { return checksum_; }
    // The last byte was a DLE whose meaning the next byte decides.
    bool escapePending() const { return escapePending_; }

    // STX, the data with the escapes undone, and the ending ETX once it came: the bytes that
    // ReplyHex holds. Empty before the STX.
    const std::vector<std::uint8_t> &frame() const { return frame_; }
    // The same bytes as they came over the line, escapes and the checksum included.
    const std::vector<std::uint8_t> &wire() const { return wire_; }
    // How many DLE pairs stood for one data byte.
    std::size_t escapes() const { return escapes_; }

private:
    enum class State { AwaitStx, InFrame, AwaitChecksum, Done };

    State state_ = State::AwaitStx;
    bool escapePending_ = false;
    std::size_t escapes_ = 0;
    std::uint8_t checksum_ = 0;
    std::vector<std::uint8_t> frame_;
    std::vector<std::uint8_t> wire_;
};

} // namespace tarvel
