// The network serial port: the connect, the Telnet negotiation and the line settings of an
// rfc2217:// port, and the byte operations over the connection.
#include "link/network_port.h"

#include "link/deadline.h"
#include "link/server_words.h"
#include "link/stop_signal.h"
#include "platform/error_number_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace tarvel {
namespace {

using Kind = PortOpenFailure::Kind;
using Clock = std::chrono::steady_clock;
using Wake = NetSocket::Wake;

const char *optionName(std::uint8_t option) {
    switch (option) {
    case telnet::kBinary:
        return "BINARY";
    case telnet::kSuppressGoAhead:
        return "SGA";
    default:
        return "COM-PORT-OPTION";
    }
}

const char *stateText(telnet::OptionState state) {
    switch (state) {
    case telnet::OptionState::Yes:
        return "принят";
    case telnet::OptionState::Refused:
    case telnet::OptionState::No:
        return "отклонён";
    case telnet::OptionState::Requested:
        return "без ответа";
    }
    return "";
}

int millisecondsUntil(Clock::time_point end) {
    const auto left = end - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// How long the answers still missing after the essential ones are waited for: as long again as
// the essential ones took, within kControlAnswerWaitMs. A server answers in the order asked,
// quickly or not at all, so a longer wait only delays every connect.
Clock::time_point lateAnswerEnd(Clock::time_point asked, Clock::time_point essentialsIn) {
    const auto took = std::min<Clock::duration>(
        essentialsIn - asked, std::chrono::milliseconds(NetworkPort::kControlAnswerWaitMs));
    return essentialsIn + took;
}

} // namespace

NetworkPort::NetworkPort(SocketOpener open) : open_(std::move(open)) {}

NetworkPort::~NetworkPort() {
    Disconnect();
}

void NetworkPort::setPortName(const std::string &name) {
    if (!Connected()) portName_ = name;
}

int NetworkPort::inputTimeoutMs() const {
    return std::max(timings_.inputMs, inputFloorMs_);
}

bool NetworkPort::stopRequested() const {
    return stop_ && stop_->requested();
}

void NetworkPort::note(std::string text) {
    notes_.push_back({Clock::now(), std::move(text)});
}

bool NetworkPort::fail(Kind kind, std::string systemText) {
    socket_.reset();
    peer_.clear();
    loss_ = {};
    failure_.kind = kind;
    failure_.device = portName_;
    failure_.systemText = std::move(systemText);
    return false;
}

bool NetworkPort::Connect() {
    if (Connected()) return true;
    failure_ = {};
    loss_ = {};
    awaitingAnswer_ = false;
    notes_.clear();
    inbox_.clear();
    replies_.clear();
    requests_.clear();
    reader_ = {};
    options_ = {};

    const std::optional<NetworkPortName> name = parseNetworkPortName(portName_);
    if (!name) return fail(Kind::BadAddress, {});
    telnet_ = name->protocol == NetworkPortName::Protocol::Rfc2217;
    const Deadline deadline(kConnectTimeoutMs);
    SocketOpening opening = open_(name->host, name->port, deadline, stop_);
    if (!opening.socket) return fail(opening.failure, std::move(opening.systemText));
    socket_ = std::move(opening.socket);
    peer_ = socket_->peerAddress();
    note("сеть: " + portName_ + " — соединение с " + peer_ +
         (telnet_ ? ", Telnet с COM-PORT-OPTION (RFC 2217)"
                  : ", поток TCP: скорость и формат линии задаёт сервер"));
    if (!telnet_) {
        failure_.notice = "Порт " + portName_ + " — поток TCP без настройки линии: скорость " +
                          std::to_string(speed_) +
                          " не установлена, действует та, что настроена на сервере";
        return true;
    }
    settingUp_ = true;
    const bool ready = negotiateOptions(deadline) && setLine(deadline);
    settingUp_ = false;
    return ready;
}

// Waits until the server has answered our options (or the time is up), then checks that the
// line can be set and carries binary bytes.
bool NetworkPort::negotiateOptions(const Deadline &deadline) {
    std::vector<std::uint8_t> out;
    options_.start(out);
    if (sendAll(out, deadline) < out.size()) return fail(Kind::ConnectionReset, endReason());
    const auto started = Clock::now();
    using telnet::OptionState;
    auto essentialsSettled = [this] {
        return options_.ours(telnet::kComPortOption) != OptionState::Requested &&
               options_.ours(telnet::kBinary) != OptionState::Requested &&
               options_.theirs(telnet::kBinary) != OptionState::Requested;
    };
    std::optional<Clock::time_point> essentialsIn;
    while (!options_.settled()) {
        int left = deadline.millisecondsLeft();
        // SGA matters little to a binary stream: it is not waited for long.
        if (essentialsSettled()) {
            if (!essentialsIn) essentialsIn = Clock::now();
            left = std::min(left, millisecondsUntil(lateAnswerEnd(started, *essentialsIn)));
        }
        if (stopRequested()) return fail(Kind::Stopped, {});
        if (left == 0) break;
        if (!receiveWithin(left)) return fail(Kind::ConnectionReset, endReason());
    }
    for (std::uint8_t option : {telnet::kBinary, telnet::kSuppressGoAhead}) {
        const OptionState ours = options_.ours(option);
        const OptionState theirs = options_.theirs(option);
        note(std::string("RFC 2217: ") + optionName(option) + " — " +
             (ours == theirs ? std::string(stateText(ours)) + " в обе стороны"
                             : std::string("от нас ") + stateText(ours) + ", от сервера " +
                                   stateText(theirs)));
    }
    note(std::string("RFC 2217: COM-PORT-OPTION — ") +
         stateText(options_.ours(telnet::kComPortOption)));
    if (options_.ours(telnet::kComPortOption) != OptionState::Yes)
        return fail(Kind::NotRfc2217,
                    "COM-PORT-OPTION " +
                        std::string(stateText(options_.ours(telnet::kComPortOption))));
    if (options_.ours(telnet::kBinary) != OptionState::Yes ||
        options_.theirs(telnet::kBinary) != OptionState::Yes)
        return fail(Kind::NotRfc2217, "BINARY не принят");
    return true;
}

// Asks for the register's line and waits for the answers: the line settings for up to
// kLineAnswerWaitMs; the SET-CONTROL answers only briefly after them (see lateAnswerEnd), and
// not at all from a server that answered none of them.
bool NetworkPort::setLine(const Deadline &deadline) {
    std::vector<std::uint8_t> out;
    for (const rfc2217::Request &request : rfc2217::lineRequests(speed_)) {
        requests_.push_back({request});
        telnet::appendSubnegotiation(out, telnet::kComPortOption, rfc2217::requestPayload(request));
    }
    if (sendAll(out, deadline) < out.size()) return fail(Kind::ConnectionReset, endReason());
    const auto sent = Clock::now();
    auto answered = [this](bool control) {
        bool all = true, any = false;
        for (const PendingRequest &pending : requests_) {
            if ((pending.request.command == rfc2217::kSetControl) != control) continue;
            all = all && pending.answered;
            any = any || pending.answered;
        }
        return std::pair{all, any};
    };
    std::optional<Clock::time_point> lineIn;
    for (;;) {
        const auto [lineAll, lineAny] = answered(false);
        const auto [controlAll, controlAny] = answered(true);
        if (lineAll && controlAll) break;
        Clock::time_point waitEnd = sent + std::chrono::milliseconds(kLineAnswerWaitMs);
        if (lineAll) {
            // The purge, asked for after the SET-CONTROLs, is answered: a server that said
            // nothing to any of them will not now.
            if (!controlAny) break;
            if (!lineIn) lineIn = Clock::now();
            waitEnd = lateAnswerEnd(sent, *lineIn);
        }
        const int left = std::min(millisecondsUntil(waitEnd), deadline.millisecondsLeft());
        if (left == 0) break;
        if (stopRequested()) return fail(Kind::Stopped, {});
        if (!receiveWithin(left)) return fail(Kind::ConnectionReset, endReason());
    }
    // Whatever came from the line before this point predates the purge, as a local port's
    // flush at open throws it away.
    inbox_.clear();
    noteLineAnswers(sent);

    for (const PendingRequest &pending : requests_) {
        if (pending.answered && pending.answer != pending.request.value &&
            rfc2217::isLineSetting(pending.request))
            return fail(Kind::LineRefused,
                        rfc2217::requestText(pending.request) + ", ответ сервера " +
                            rfc2217::valueText(pending.request.command, pending.answer));
    }
    return true;
}

// One line per request in the exchange log: confirmed, answered otherwise, or never answered.
void NetworkPort::noteLineAnswers(Clock::time_point sent) {
    const auto now = Clock::now();
    for (const PendingRequest &pending : requests_) {
        const std::string asked = "RFC 2217: " + rfc2217::requestText(pending.request);
        if (!pending.answered) {
            const int waitedMs = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - sent).count());
            notes_.push_back({now, asked + " — без ответа за " + std::to_string(waitedMs) +
                                       " мс, продолжаю без него"});
        } else if (pending.answer == pending.request.value) {
            notes_.push_back({pending.at, asked + " — подтверждено"});
        } else {
            notes_.push_back(
                {pending.at, asked + " — сервер ответил " +
                                 rfc2217::valueText(pending.request.command, pending.answer)});
        }
    }
}

void NetworkPort::data(std::uint8_t byte) {
    if (settingUp_ && inbox_.size() >= kSetUpDataKept) return;
    inbox_.push_back(byte);
}

void NetworkPort::command(telnet::Command command) {
    if (command.kind == telnet::Command::Kind::Negotiation) {
        options_.receive(command.verb, command.option, replies_);
        return;
    }
    if (command.option != telnet::kComPortOption) return;
    const std::optional<rfc2217::Answer> answer = rfc2217::readAnswer(command.payload);
    if (!answer) return; // notifications of line and modem state: nothing the register needs
    for (PendingRequest &pending : requests_) {
        if (pending.answered || !rfc2217::answersRequest(pending.request, *answer)) continue;
        pending.answered = true;
        pending.answer = answer->value;
        pending.at = Clock::now();
        break;
    }
}

long NetworkPort::receiveSome() {
    if (!Connected()) return -1;
    std::uint8_t buffer[4096];
    const long n = socket_->receive(buffer);
    if (n < 0) {
        hangUp();
        return -1;
    }
    if (n == 0) return 0;
    take(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
    if (!telnet_) return n;
    if (!replies_.empty()) {
        std::vector<std::uint8_t> replies;
        replies.swap(replies_);
        if (sendAll(replies, Deadline(timings_.outputMs)) < replies.size()) return -1;
    }
    return n;
}

bool NetworkPort::receiveWithin(int ms) {
    if (!Connected()) return false;
    socket_->wait(false, ms, stop_);
    return receiveSome() >= 0;
}

std::size_t NetworkPort::sendAll(std::span<const std::uint8_t> bytes, const Deadline &deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!Connected()) return done;
        const long n = socket_->send(bytes.subspan(done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0) {
            hangUp();
            return done;
        }
        const int left = deadline.millisecondsLeft();
        if (left == 0 || stopRequested()) {
            // Half an escaped byte or command would leave the stream out of step for good.
            if (done > 0) closeConnection();
            return done;
        }
        if (socket_->wait(true, left, stop_) == Wake::Failed) {
            hangUp();
            return done;
        }
    }
    return done;
}

void NetworkPort::take(std::span<const std::uint8_t> got) {
    if (telnet_)
        reader_.feed(got, *this);
    else
        inbox_.insert(inbox_.end(), got.begin(), got.end());
}

void NetworkPort::hangUp() {
    const int error = socket_ ? socket_->lastError() : 0;
    // What the server sent before it ended the connection may still wait to be read: its words.
    std::uint8_t buffer[4096];
    for (int round = 0; socket_ && round < 4; ++round) {
        const long n = socket_->receive(buffer);
        if (n <= 0) break;
        take(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
    }
    closeConnection();
    // EPIPE: we wrote to a connection the server had closed.
    const bool closed = error == 0 || error == EPIPE;
    loss_.kind = closed ? LinkLoss::Kind::ServerClosed : LinkLoss::Kind::ServerReset;
    loss_.systemText = closed ? std::string() : platform::systemErrorNumberText(error);
    // A line of text just before the close is the server's own account of why.
    loss_.serverText = serverWords(inbox_);
    if (!loss_.serverText.empty()) inbox_.clear();
}

void NetworkPort::closeConnection() {
    socket_.reset();
    peer_.clear();
    reading_ = false;
}

std::string NetworkPort::endReason() const {
    if (!loss_.serverText.empty()) return "«" + loss_.serverText + "»";
    if (loss_.kind == LinkLoss::Kind::ServerClosed) return "сервер закрыл соединение";
    return platform::errorNumberText(ECONNRESET);
}

void NetworkPort::Disconnect() {
    closeConnection();
    inbox_.clear();
    loss_ = {};
}

void NetworkPort::setBaudRateValue(std::uint32_t speed) {
    speed_ = speed;
    if (!Connected() || !telnet_) return;
    inbox_.clear();
    std::vector<std::uint8_t> out;
    for (const rfc2217::Request &request :
         {rfc2217::Request{rfc2217::kSetBaudRate, speed},
          rfc2217::Request{rfc2217::kPurgeData, rfc2217::kPurgeBoth}})
        telnet::appendSubnegotiation(out, telnet::kComPortOption, rfc2217::requestPayload(request));
    sendAll(out, Deadline(timings_.outputMs));
}

bool NetworkPort::SendByte(std::uint8_t byte) {
    return SendBytes(std::span(&byte, 1)) == 1;
}

// A stop does not refuse bytes the connection takes at once, so a frame already begun is sent
// whole; it only ends a wait for room.
std::size_t NetworkPort::SendBytes(std::span<const std::uint8_t> bytes) {
    if (!Connected()) return 0;
    awaitingAnswer_ = true;
    if (!telnet_) return sendAll(bytes, Deadline(timings_.outputMs));
    std::vector<std::uint8_t> out;
    out.reserve(bytes.size() + 4);
    for (const std::uint8_t byte : bytes)
        telnet::appendData(out, byte);
    std::size_t wire = sendAll(out, Deadline(timings_.outputMs));
    if (wire == out.size()) return bytes.size();
    // The data bytes whose whole (doubled) form went out.
    std::size_t sent = 0;
    for (const std::uint8_t byte : bytes) {
        const std::size_t size = byte == telnet::IAC ? 2 : 1;
        if (wire < size) break;
        wire -= size;
        ++sent;
    }
    return sent;
}

bool NetworkPort::ReadByte(std::uint8_t &byte) {
    if (!Connected() || stopRequested()) return false;
    reading_ = true;
    const Deadline deadline(inputTimeoutMs());
    bool got = false;
    for (;;) {
        if (!inbox_.empty()) {
            // Text where the register's answer should be: the server talking before it closes.
            if (awaitingAnswer_ && inbox_.front() >= 0x20 && serverIsTalking(deadline)) break;
            awaitingAnswer_ = false;
            byte = inbox_.front();
            inbox_.pop_front();
            got = true;
            break;
        }
        const long n = receiveSome();
        if (n < 0) break;
        if (n > 0) continue;
        const int left = deadline.millisecondsLeft();
        if (left == 0 || stopRequested()) break;
        socket_->wait(false, left, stop_);
    }
    reading_ = false;
    return got;
}

bool NetworkPort::serverIsTalking(const Deadline &deadline) {
    for (;;) {
        if (!looksLikeServerText(inbox_)) return false;
        // Looked at before every read: a server that never stops sending must not hold the
        // reader past its deadline or a stop.
        const int left = deadline.millisecondsLeft();
        if (left == 0 || stopRequested()) return false;
        const long n = receiveSome();
        if (n < 0) return true;
        if (n > 0) continue;
        socket_->wait(false, left, stop_);
    }
}

std::size_t NetworkPort::drainIdle() {
    if (!Connected() || reading_) return 0;
    // A bounded amount per tick, so a flood cannot hold the window. What came stays in the
    // inbox until the tick ends, so a server's text before its close is read as its words.
    for (int round = 0; round < 16; ++round) {
        if (receiveSome() <= 0) break;
    }
    const std::size_t drained = inbox_.size();
    inbox_.clear();
    return drained;
}

} // namespace tarvel
