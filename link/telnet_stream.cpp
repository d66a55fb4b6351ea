// The Telnet reader, the IAC doubling and the option negotiation.
#include "link/telnet_stream.h"

namespace tarvel::telnet {

// Splits a Telnet byte stream into data and commands, builds the outgoing bytes, and tracks which
// options both ends agreed on. TelnetReader takes one byte at a time and keeps its place in
// state_, verb_ and sub_, so input may be cut anywhere, even between IAC and its verb.
// OptionNegotiation sends nothing itself: start and receive append to the caller's buffer, and
// start has to come first for settled to mean anything.
void TelnetReader::feed(std::span<const std::uint8_t> in, TelnetSink &sink) {
    for (const std::uint8_t byte : in) {
        switch (state_) {
        case State::Data:
            if (byte == IAC)
                state_ = State::Iac;
            else
                sink.data(byte);
            break;
        case State::Iac:
            if (byte == IAC) {
                sink.data(IAC); // a doubled 0xFF is one data byte
                state_ = State::Data;
            } else if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
                verb_ = byte;
                state_ = State::Verb;
            } else if (byte == SB) {
                state_ = State::SubOption;
            } else {
                state_ = State::Data; // NOP, GA, a lone SE and the like carry nothing for us
            }
            break;
        case State::Verb:
            sink.command({Command::Kind::Negotiation, verb_, byte, {}});
            state_ = State::Data;
            break;
        case State::SubOption:
            sub_ = {Command::Kind::Subnegotiation, SB, byte, {}};
            state_ = State::SubData;
            break;
        case State::SubData:
            // Bytes past kMaxPayload are dropped without leaving this state, so the closing IAC is
            // still recognised and the excess never leaks out as data.
            if (byte == IAC)
                state_ = State::SubIac;
            else if (sub_.payload.size() < kMaxPayload)
                sub_.payload.push_back(byte);
            break;
        case State::SubIac:
            if (byte == IAC) {
                if (sub_.payload.size() < kMaxPayload) sub_.payload.push_back(IAC);
                state_ = State::SubData;
            } else {
                // IAC SE ends it; any other command here is a fault of the server's, which
                // ends the subnegotiation too rather than swallow the stream after it.
                sink.command(std::move(sub_));
                sub_ = {};
                state_ = State::Data;
            }
            break;
        }
    }
}

void appendData(std::vector<std::uint8_t> &out, std::uint8_t byte) {
    out.push_back(byte);
    if (byte == IAC) out.push_back(IAC);
}

void appendSubnegotiation(std::vector<std::uint8_t> &out, std::uint8_t option,
                          std::span<const std::uint8_t> payload) {
    out.insert(out.end(), {IAC, SB, option});
    // Doubling keeps a 0xFF in the payload from being read as the start of IAC SE: option 44 with
    // payload 1, 255 goes out as 255 250 44 1 255 255 255 240.
    for (const std::uint8_t byte : payload)
        appendData(out, byte);
    out.insert(out.end(), {IAC, SE});
}

OptionNegotiation::Sides *OptionNegotiation::find(std::uint8_t option) {
    for (Sides &sides : options_)
        if (sides.option == option) return &sides;
    return nullptr;
}

const OptionNegotiation::Sides *OptionNegotiation::find(std::uint8_t option) const {
    for (const Sides &sides : options_)
        if (sides.option == option) return &sides;
    return nullptr;
}

void OptionNegotiation::start(std::vector<std::uint8_t> &out) {
    for (Sides &sides : options_) {
        // Only a side still at No is asked for, so calling this again does not repeat a request
        // that is pending, agreed or refused.
        if (sides.wantOurs && sides.ours == OptionState::No) {
            out.insert(out.end(), {IAC, WILL, sides.option});
            sides.ours = OptionState::Requested;
        }
        if (sides.wantTheirs && sides.theirs == OptionState::No) {
            out.insert(out.end(), {IAC, DO, sides.option});
            sides.theirs = OptionState::Requested;
        }
    }
}

void OptionNegotiation::receive(std::uint8_t verb, std::uint8_t option,
                                std::vector<std::uint8_t> &out) {
    Sides *sides = find(option);
    // WILL and WONT speak of the server's side, DO and DONT of ours, and the answer uses the
    // opposite pair. The server's DO 44 is thus matched against wantOurs and agreed with WILL,
    // whereas its WILL 44 finds wantTheirs false and gets DONT.
    const bool theirSide = verb == WILL || verb == WONT;
    const bool wanted = sides && (theirSide ? sides->wantTheirs : sides->wantOurs);
    const bool yes = verb == WILL || verb == DO;
    const std::uint8_t agree = theirSide ? DO : WILL;
    const std::uint8_t decline = theirSide ? DONT : WONT;
    if (!wanted) {
        // An option we never use: refused, and a "no" needs no answer.
        if (yes) out.insert(out.end(), {IAC, decline, option});
        return;
    }
    // A reference into options_, so the assignments below update the table; sides cannot be null
    // here, because wanted was true.
    OptionState &state = theirSide ? sides->theirs : sides->ours;
    if (yes) {
        // An answer to our request needs no reply; a request of the server's gets our yes.
        if (state != OptionState::Requested && state != OptionState::Yes)
            out.insert(out.end(), {IAC, agree, option});
        state = OptionState::Yes;
    } else {
        // Only the withdrawal of an agreed option is acknowledged. A "no" to our pending request
        // gets no reply and is kept as Refused, which also lets settled count it as answered.
        if (state == OptionState::Yes) out.insert(out.end(), {IAC, decline, option});
        state = state == OptionState::Requested ? OptionState::Refused : OptionState::No;
    }
}

OptionState OptionNegotiation::ours(std::uint8_t option) const {
    const Sides *sides = find(option);
    // An option outside the table reads as No, the same as a listed one not yet asked for.
    return sides ? sides->ours : OptionState::No;
}

OptionState OptionNegotiation::theirs(std::uint8_t option) const {
    const Sides *sides = find(option);
    return sides ? sides->theirs : OptionState::No;
}

bool OptionNegotiation::settled() const {
    // Before start nothing is Requested, so this already returns true.
    for (const Sides &sides : options_) {
        if (sides.ours == OptionState::Requested || sides.theirs == OptionState::Requested)
            return false;
    }
    return true;
}

} // namespace tarvel::telnet
