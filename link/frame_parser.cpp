// The reply frame's receive state machine.
#include "link/frame_parser.h"

#include "link/control_bytes.h"

namespace tarvel {

FrameParser::Role FrameParser::add(std::uint8_t byte) {
    switch (state_) {
    case State::AwaitStx:
        if (byte != ctl::STX) return Role::Outside;
        state_ = State::InFrame;
        frame_.assign(1, byte);
        wire_.assign(1, byte);
        return Role::Start;
    case State::AwaitChecksum:
        wire_.push_back(byte);
        checksum_ = byte;
        state_ = State::Done;
        return Role::Checksum;
    case State::Done:
        return Role::Outside;
    case State::InFrame:
        break;
    }
    wire_.push_back(byte);
    if (escapePending_) {
        escapePending_ = false;
        // DLE DLE and DLE ETX stand for one data byte: the escaping DLE goes. A DLE before any
        // other byte was data itself and stays.
        if (byte == ctl::DLE || byte == ctl::ETX) {
            frame_.back() = byte;
            ++escapes_;
            return Role::Escaped;
        }
        frame_.push_back(byte);
        return Role::Data;
    }
    frame_.push_back(byte);
    if (byte == ctl::ETX) {
        state_ = State::AwaitChecksum;
        return Role::End;
    }
    escapePending_ = byte == ctl::DLE;
    return Role::Data;
}

void FrameParser::reset() {
    *this = FrameParser();
}

} // namespace tarvel
