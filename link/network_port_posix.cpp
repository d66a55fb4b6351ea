// The network serial port on POSIX sockets.
#include "link/network_port.h"

#include "link/deadline.h"
#include "link/stop_signal.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvel {
namespace {

using Kind = PortOpenFailure::Kind;
using Clock = std::chrono::steady_clock;

// A name look-up that can be given up: getaddrinfo blocks with no way to wake it, so it runs on
// a thread of its own that outlives an abandoned wait and cleans up after itself.
struct Lookup {
    std::mutex mutex;
    addrinfo *result = nullptr;
    int error = 0;
    // The thread writes one byte to pipe[1] when it is done; the connect polls pipe[0] together
    // with the stop descriptor, so either can wake it.
    int pipe[2] = {-1, -1};

    // Runs when the last shared_ptr goes, in whichever thread that is, so an abandoned look-up
    // still frees its list, and the pipe stays open for the thread's late write.
    ~Lookup() {
        if (result) freeaddrinfo(result);
        for (int fd : pipe)
            if (fd >= 0) close(fd);
    }
};

struct AddressList {
    addrinfo *list = nullptr;
    std::shared_ptr<Lookup> owner; // keeps a threaded look-up's result alive
    // A list from the direct numeric call is freed here; one from a Lookup belongs to it, and
    // freeing it here too would free it twice.
    ~AddressList() {
        if (list && !owner) freeaddrinfo(list);
    }
};

addrinfo hints(bool numeric) {
    addrinfo h{};
    h.ai_family = AF_UNSPEC;
    h.ai_socktype = SOCK_STREAM;
    // AI_NUMERICSERV keeps the port from being looked up as a service name, and AI_NUMERICHOST
    // makes getaddrinfo fail on a host name at once instead of asking the resolver.
    h.ai_flags = AI_NUMERICSERV | (numeric ? AI_NUMERICHOST : 0);
    return h;
}

std::string addressText(const sockaddr *address) {
    char host[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    const auto *in4 = reinterpret_cast<const sockaddr_in *>(address);
    inet_ntop(AF_INET, &in4->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(in4->sin_port));
}

Kind connectErrorKind(int error) {
    switch (error) {
    case ECONNREFUSED:
        return Kind::ConnectionRefused;
    case ETIMEDOUT:
        return Kind::TimedOut;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return Kind::ConnectionReset;
    default:
        return Kind::System;
    }
}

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

} // namespace

NetworkPort::~NetworkPort() {
    // A look-up thread may still be running now; it holds only its Lookup and copies of the host
    // and port, nothing of this port object.
    Disconnect();
}

void NetworkPort::setPortName(const std::string &name) {
    // Ignored while open, so portName_ keeps naming the live connection in notes and failures.
    if (!Connected()) portName_ = name;
}

int NetworkPort::inputTimeoutMs() const {
    return std::max(timings_.inputMs, inputFloorMs_);
}

bool NetworkPort::stopRequested() const {
    return stop_ && stop_->requested();
}

short NetworkPort::waitFor(short events, int ms) {
    pollfd p[2] = {{fd_, events, 0}, {stop_ ? stop_->pollDescriptor() : -1, POLLIN, 0}};
    const int ready = poll(p, stop_ ? 2 : 1, ms);
    // Reports the socket's events only: 0 may mean a time-out, a stop or an interrupted poll, so
    // callers check the stop and the deadline again and loop.
    return ready > 0 ? p[0].revents : 0;
}

void NetworkPort::note(std::string text) {
    notes_.push_back({Clock::now(), std::move(text)});
}

bool NetworkPort::fail(Kind kind, std::string systemText) {
    // May follow hangUp, which has already set fd_ to -1, so the descriptor is not closed twice.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    peer_.clear();
    failure_.kind = kind;
    failure_.device = portName_;
    failure_.systemText = std::move(systemText);
    return false;
}

bool NetworkPort::Connect() {
    // An open port is left as it is; the resets below run only for a new connection, so that no
    // Telnet state, queued reply or pending request of the last one carries over.
    if (Connected()) return true;
    failure_ = {};
    notes_.clear();
    inbox_.clear();
    replies_.clear();
    requests_.clear();
    reader_ = {};
    options_ = {};

    const std::optional<NetworkPortName> name = parseNetworkPortName(portName_);
    if (!name) return fail(Kind::BadAddress, {});
    telnet_ = name->protocol == NetworkPortName::Protocol::Rfc2217;
    // Started once and handed to each stage: if look-up and TCP take 1200 ms, the Telnet stages
    // have 1800 ms left.
    const Deadline deadline(kConnectTimeoutMs);
    if (!connectSocket(*name, deadline)) return false;
    note("сеть: " + portName_ + " — соединение с " + peer_ +
         (telnet_ ? ", Telnet с COM-PORT-OPTION (RFC 2217)"
                  : ", поток TCP: скорость и формат линии задаёт сервер"));
    if (!telnet_) {
        failure_.notice = "Порт " + portName_ + " — поток TCP без настройки линии: скорость " +
                          std::to_string(speed_) +
                          " не установлена, действует та, что настроена на сервере";
        return true;
    }
    // The line is asked for only once COM-PORT-OPTION is accepted. Both steps close the socket
    // through fail when they return false, so no half-set port stays open.
    return negotiateOptions(deadline) && setLine(deadline);
}

bool NetworkPort::connectSocket(const NetworkPortName &name, const Deadline &deadline) {
    AddressList addresses;
    // A numeric address needs no look-up; a host name is looked up off this thread, so a stop
    // or the time-out ends the wait for a slow resolver.
    addrinfo numeric = hints(true);
    if (getaddrinfo(name.host.c_str(), name.port.c_str(), &numeric, &addresses.list) != 0) {
        addresses.list = nullptr;
        auto lookup = std::make_shared<Lookup>();
        if (pipe2(lookup->pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return fail(Kind::System, std::strerror(errno));
        // Captures copies, not this or name: the connect may have returned, and the port been
        // destroyed, before getaddrinfo comes back.
        std::thread([lookup, host = name.host, port = name.port] {
            addrinfo wanted = hints(false);
            addrinfo *result = nullptr;
            const int error = getaddrinfo(host.c_str(), port.c_str(), &wanted, &result);
            {
                const std::lock_guard lock(lookup->mutex);
                lookup->result = error == 0 ? result : nullptr;
                lookup->error = error;
            }
            const char done = 1;
            // Written after the result is stored, so a connect woken by the byte finds it there.
            // The thread's Lookup holds both pipe ends, so a write after an abandoned wait still
            // has a read end and raises no SIGPIPE.
            [[maybe_unused]] ssize_t n = write(lookup->pipe[1], &done, 1);
        }).detach();
        for (;;) {
            pollfd p[2] = {{lookup->pipe[0], POLLIN, 0},
                           {stop_ ? stop_->pollDescriptor() : -1, POLLIN, 0}};
            const int left = deadline.millisecondsLeft();
            if (stopRequested()) return fail(Kind::Stopped, {});
            if (left == 0) return fail(Kind::TimedOut, std::strerror(ETIMEDOUT));
            if (poll(p, stop_ ? 2 : 1, left) > 0 && (p[0].revents & POLLIN)) break;
        }
        const std::lock_guard lock(lookup->mutex);
        if (lookup->error != 0) {
            const int error = lookup->error;
            return fail(Kind::HostNotFound,
                        error == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(error));
        }
        addresses.list = lookup->result;
        addresses.owner = lookup;
    }

    // Each address in turn ("localhost" may be ::1 and 127.0.0.1), within the one deadline.
    int lastError = ECONNREFUSED;
    for (const addrinfo *a = addresses.list; a; a = a->ai_next) {
        // Non-blocking, so connect can return with EINPROGRESS and the deadline bounds the wait
        // rather than the system's own time-out; sendAll relies on it as well.
        fd_ = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd_ < 0) {
            lastError = errno;
            continue;
        }
        int error = 0;
        if (connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                // Assumed until the socket reports: if the deadline breaks the loop, this value
                // stands.
                error = ETIMEDOUT;
                for (;;) {
                    if (stopRequested()) return fail(Kind::Stopped, {});
                    const int left = deadline.millisecondsLeft();
                    if (left == 0) break;
                    if (waitFor(POLLOUT, left) & (POLLOUT | POLLERR | POLLHUP)) {
                        // Writable only says the attempt is over. SO_ERROR tells how it ended: 0
                        // for connected, otherwise the errno of the failure.
                        socklen_t size = sizeof error;
                        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
                            error = errno;
                        break;
                    }
                }
            }
        }
        if (error == 0) {
            peer_ = addressText(a->ai_addr);
            break;
        }
        lastError = error;
        close(fd_);
        fd_ = -1;
        if (error == ETIMEDOUT) break; // the time is spent
    }
    if (fd_ < 0) return fail(connectErrorKind(lastError), std::strerror(lastError));

    // Every byte of the register's protocol goes out at once, not gathered by Nagle's rule;
    // keep-alive finds a server that vanished while the port sat open between exchanges.
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // In seconds: after 10 s of silence a probe goes out every 5 s, and 3 unanswered ones end the
    // connection, about 25 s after the last sign of the server.
    const int idle = 10, interval = 5, count = 3;
    setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    return true;
}

// Waits until the server has answered our options (or the time is up), then checks that the
// line can be set and carries binary bytes.
bool NetworkPort::negotiateOptions(const Deadline &deadline) {
    std::vector<std::uint8_t> out;
    options_.start(out);
    if (!sendAll(out, deadline)) return fail(Kind::ConnectionReset, std::strerror(ECONNRESET));
    const auto started = Clock::now();
    using telnet::OptionState;
    // COM-PORT-OPTION on our side and BINARY both ways are what the port cannot do without. A
    // refusal counts as settled here; it is judged after the loop.
    auto essentialsSettled = [this] {
        return options_.ours(telnet::kComPortOption) != OptionState::Requested &&
               options_.ours(telnet::kBinary) != OptionState::Requested &&
               options_.theirs(telnet::kBinary) != OptionState::Requested;
    };
    while (!options_.settled()) {
        // SGA matters little to a binary stream: it is not waited for long.
        if (essentialsSettled() &&
            Clock::now() - started >= std::chrono::milliseconds(kControlAnswerWaitMs))
            break;
        if (stopRequested()) return fail(Kind::Stopped, {});
        const int left = deadline.millisecondsLeft();
        // Running out of time is not yet a failure: options still Requested are noted as
        // unanswered, and the checks below decide.
        if (left == 0) break;
        waitFor(POLLIN, left);
        if (!receiveSome()) return fail(Kind::ConnectionReset, std::strerror(ECONNRESET));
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
    // BINARY is needed in both directions: without it Telnet gives carriage returns a special
    // meaning, which can alter binary data. SGA is only noted above and does not fail the connect.
    if (options_.ours(telnet::kBinary) != OptionState::Yes ||
        options_.theirs(telnet::kBinary) != OptionState::Yes)
        return fail(Kind::NotRfc2217, "BINARY не принят");
    return true;
}

// Asks for the register's line and waits for the answers: the line settings for up to
// kLineAnswerWaitMs, a SET-CONTROL only briefly.
bool NetworkPort::setLine(const Deadline &deadline) {
    std::vector<std::uint8_t> out;
    for (const rfc2217::Request &request : rfc2217::lineRequests(speed_)) {
        // Recorded before the send, so that command can find the entry an answer belongs to.
        requests_.push_back({request});
        telnet::appendSubnegotiation(out, telnet::kComPortOption, rfc2217::requestPayload(request));
    }
    if (!sendAll(out, deadline)) return fail(Kind::ConnectionReset, std::strerror(ECONNRESET));
    const auto sent = Clock::now();
    // With lineOnly set, an open SET-CONTROL counts as answered, so the result says whether only
    // such requests are missing.
    auto allAnswered = [this](bool lineOnly) {
        return std::all_of(requests_.begin(), requests_.end(), [lineOnly](const auto &pending) {
            return pending.answered ||
                   (lineOnly && pending.request.command == rfc2217::kSetControl);
        });
    };
    for (;;) {
        if (allAnswered(false)) break;
        // Once the line settings are in, a missing SET-CONTROL answer is waited for briefly.
        const auto waitEnd =
            sent +
            std::chrono::milliseconds(allAnswered(true) ? kControlAnswerWaitMs : kLineAnswerWaitMs);
        const auto now = Clock::now();
        // waitEnd is worked out anew each round, counted from sent: line answers complete after 40
        // ms leave SET-CONTROL until 100 ms, while completion after 300 ms ends the wait at once.
        if (now >= waitEnd || deadline.passed()) break;
        if (stopRequested()) return fail(Kind::Stopped, {});
        // Rounded up: 0.4 ms left must become 1, as a time-out of 0 would make poll return at once
        // and the loop spin.
        const int untilEnd =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(waitEnd - now).count());
        waitFor(POLLIN, std::min(untilEnd, deadline.millisecondsLeft()));
        if (!receiveSome()) return fail(Kind::ConnectionReset, std::strerror(ECONNRESET));
    }
    // Whatever came from the line before this point predates the purge, as a local port's
    // flush at open throws it away.
    inbox_.clear();

    std::string refused;
    const auto now = Clock::now();
    for (const PendingRequest &pending : requests_) {
        const std::string asked = "RFC 2217: " + rfc2217::requestText(pending.request);
        // Silence is noted and passed over, even for a line setting; only a differing answer can
        // fail the connect from here on.
        if (!pending.answered) {
            const int waitedMs = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - sent).count());
            notes_.push_back({now, asked + " — без ответа за " + std::to_string(waitedMs) +
                                       " мс, продолжаю без него"});
        } else if (pending.answer == pending.request.value) {
            notes_.push_back({pending.at, asked + " — подтверждено"});
        } else {
            const std::string answer = rfc2217::valueText(pending.request.command, pending.answer);
            notes_.push_back({pending.at, asked + " — сервер ответил " + answer});
            // The first refused line setting supplies the failure text; a differing answer to any
            // other request stays a note.
            if (rfc2217::isLineSetting(pending.request) && refused.empty())
                refused = rfc2217::requestText(pending.request) + ", ответ сервера " + answer;
        }
    }
    if (!refused.empty()) return fail(Kind::LineRefused, refused);
    return true;
}

void NetworkPort::data(std::uint8_t byte) {
    inbox_.push_back(byte);
}

void NetworkPort::command(telnet::Command command) {
    if (command.kind == telnet::Command::Kind::Negotiation) {
        // Replies are only queued: this runs inside reader_.feed, and receiveSome sends them once
        // the whole block is parsed.
        options_.receive(command.verb, command.option, replies_);
        return;
    }
    if (command.option != telnet::kComPortOption) return;
    const std::optional<rfc2217::Answer> answer = rfc2217::readAnswer(command.payload);
    if (!answer) return; // notifications of line and modem state: nothing the register needs
    // Several requests can share a command, as DTR and RTS do, so an answer goes to the first open
    // one it fits and the loop stops; one answer must not settle two requests.
    for (PendingRequest &pending : requests_) {
        if (pending.answered || !rfc2217::answersRequest(pending.request, *answer)) continue;
        pending.answered = true;
        pending.answer = answer->value;
        pending.at = Clock::now();
        break;
    }
}

bool NetworkPort::receiveSome() {
    if (!Connected()) return false;
    std::uint8_t buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    // A result of 0 means the server closed its side; the errnos let through mean merely that
    // nothing could be read now.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        hangUp();
        return false;
    }
    // True with nothing read, too: callers must look in inbox_ to learn whether data came.
    if (n < 0) return true;
    const std::span<const std::uint8_t> got(buffer, static_cast<std::size_t>(n));
    if (!telnet_) {
        inbox_.insert(inbox_.end(), got.begin(), got.end());
        return true;
    }
    reader_.feed(got, *this);
    if (!replies_.empty()) {
        std::vector<std::uint8_t> replies;
        replies.swap(replies_);
        if (!sendAll(replies, Deadline(timings_.outputMs))) return false;
    }
    return true;
}

bool NetworkPort::sendAll(const std::vector<std::uint8_t> &bytes, const Deadline &deadline) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (!Connected()) return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the default
        // SIGPIPE would end the process.
        const ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            hangUp();
            return false;
        }
        const int left = deadline.millisecondsLeft();
        // Reached only when the socket takes nothing more for now. With 5 of 12 bytes gone the
        // connection is closed; with none gone it stays open and the caller can try again.
        if (left == 0 || stopRequested()) {
            // Half an escaped byte or command would leave the stream out of step for good.
            if (done > 0) hangUp();
            return false;
        }
        if (waitFor(POLLOUT, left) & (POLLERR | POLLNVAL)) {
            hangUp();
            return false;
        }
    }
    return true;
}

void NetworkPort::hangUp() {
    // Can run twice, as a closed fd_ is -1. inbox_ is kept; Disconnect and the next Connect empty
    // it.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    peer_.clear();
    reading_ = false;
}

void NetworkPort::Disconnect() {
    hangUp();
    inbox_.clear();
}

void NetworkPort::setBaudRateValue(std::uint32_t speed) {
    speed_ = speed;
    if (!Connected() || !telnet_) return;
    // Bytes received at the old speed are dropped here, and the purge follows the speed request in
    // the same send, so the server is asked to drop its own after switching.
    inbox_.clear();
    std::vector<std::uint8_t> out;
    for (const rfc2217::Request &request :
         {rfc2217::Request{rfc2217::kSetBaudRate, speed},
          rfc2217::Request{rfc2217::kPurgeData, rfc2217::kPurgeBoth}})
        telnet::appendSubnegotiation(out, telnet::kComPortOption, rfc2217::requestPayload(request));
    sendAll(out, Deadline(timings_.outputMs));
}

// A stop does not refuse a byte the connection takes at once, so a frame already begun is sent
// whole; it only ends a wait for room.
bool NetworkPort::SendByte(std::uint8_t byte) {
    if (!Connected()) return false;
    std::vector<std::uint8_t> out;
    if (telnet_)
        telnet::appendData(out, byte);
    else
        out.push_back(byte);
    return sendAll(out, Deadline(timings_.outputMs));
}

bool NetworkPort::ReadByte(std::uint8_t &byte) {
    // A stop wins over bytes already in inbox_: they stay there and the read fails.
    if (!Connected() || stopRequested()) return false;
    // Tells drainIdle to keep off while this read waits; otherwise it could throw away the awaited
    // answer.
    reading_ = true;
    // One deadline for the whole call, so Telnet commands that bring no data byte do not stretch
    // the wait.
    const Deadline deadline(inputTimeoutMs());
    bool got = false;
    for (;;) {
        if (!inbox_.empty()) {
            byte = inbox_.front();
            inbox_.pop_front();
            got = true;
            break;
        }
        if (!receiveSome()) break;
        if (!inbox_.empty()) continue;
        const int left = deadline.millisecondsLeft();
        if (left == 0 || stopRequested()) break;
        waitFor(POLLIN, left);
    }
    reading_ = false;
    return got;
}

std::size_t NetworkPort::drainIdle() {
    if (!Connected() || reading_) return 0;
    std::size_t drained = inbox_.size();
    inbox_.clear();
    // A bounded amount per tick, so a flood cannot hold the window.
    for (int round = 0; round < 16 && Connected(); ++round) {
        pollfd p{fd_, POLLIN, 0};
        // A zero wait only asks whether something is there. A server's close counts as readable,
        // so receiveSome notices it here while the port is idle.
        if (poll(&p, 1, 0) <= 0) break;
        if (!receiveSome()) break;
        // Counts data bytes after Telnet decoding; 16 rounds of at most 4096 bytes cap what one
        // call takes from the socket at 65536.
        drained += inbox_.size();
        inbox_.clear();
    }
    return drained;
}

} // namespace tarvel
