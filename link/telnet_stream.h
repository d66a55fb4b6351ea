// The Telnet layer of an rfc2217:// port: what the server sends split into data bytes and the
// commands between them, the IAC doubling of 0xFF on the way out, and the option negotiation
// for the three options the port needs (BINARY both ways, SGA, COM-PORT-OPTION).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvel::telnet {

inline constexpr std::uint8_t IAC = 255;
inline constexpr std::uint8_t DONT = 254;
inline constexpr std::uint8_t DO = 253;
inline constexpr std::uint8_t WONT = 252;
inline constexpr std::uint8_t WILL = 251;
inline constexpr std::uint8_t SB = 250;
inline constexpr std::uint8_t SE = 240;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;

// A command the server sent between the data bytes.
struct Command {
    enum class Kind { Negotiation, Subnegotiation };
    Kind kind = Kind::Negotiation;
    std::uint8_t verb = 0; // WILL, WONT, DO or DONT for a negotiation
    std::uint8_t option = 0;
    std::vector<std::uint8_t> payload; // a subnegotiation's bytes, IAC doubling undone
};

// Where the reader hands what it found, in the order it came: data and commands interleave,
// and a command may change what the data after it means.
class TelnetSink {
public:
    virtual ~TelnetSink() = default;
    virtual void data(std::uint8_t byte) = 0;
    virtual void command(Command command) = 0;
};

class TelnetReader {
public:
    // Subnegotiations of COM-PORT-OPTION are a few bytes; a longer one is cut here and read as
    // what it is, a malformed command, so a server cannot make the port keep growing a buffer.
    static constexpr std::size_t kMaxPayload = 64;

    // Hands the data bytes and commands in `in` to `sink`; a command cut between two calls is
    // completed by the next.
    void feed(std::span<const std::uint8_t> in, TelnetSink &sink);

private:
    enum class State { Data, Iac, Verb, SubOption, SubData, SubIac };
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    Command sub_;
};

// Appends `byte` as data: 0xFF goes out doubled.
void appendData(std::vector<std::uint8_t> &out, std::uint8_t byte);
// Appends IAC SB option payload IAC SE, with 0xFF in the payload doubled.
void appendSubnegotiation(std::vector<std::uint8_t> &out, std::uint8_t option,
                          std::span<const std::uint8_t> payload);

// Where one side of an option stands. Refused: the server said no to our request.
enum class OptionState { No, Requested, Yes, Refused };

// RFC 1143's rules cut down to what the port needs: it asks for its options once and answers
// the server's requests without ever repeating itself, so no two ends can talk in a loop.
class OptionNegotiation {
public:
    // The requests that open the negotiation: WILL and DO BINARY, WILL and DO SGA, WILL
    // COM-PORT-OPTION.
    void start(std::vector<std::uint8_t> &out);
    // Takes in a WILL, WONT, DO or DONT and appends the answer it needs, if any.
    void receive(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t> &out);

    // Our side (we WILL) and the server's side (it WILL) of an option we care for.
    OptionState ours(std::uint8_t option) const;
    OptionState theirs(std::uint8_t option) const;
    // Every option we asked for has been answered, yes or no.
    bool settled() const;

private:
    struct Sides {
        std::uint8_t option;
        bool wantOurs;
        bool wantTheirs;
        OptionState ours = OptionState::No;
        OptionState theirs = OptionState::No;
    };
    Sides *find(std::uint8_t option);
    const Sides *find(std::uint8_t option) const;

    Sides options_[3] = {
        {kBinary, true, true}, {kSuppressGoAhead, true, true}, {kComPortOption, true, false}};
};

} // namespace tarvel::telnet
