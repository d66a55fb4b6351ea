// The exchange log's lines from the port's events.
#include "exchanges/log/exchange_formatter.h"

#include <algorithm>
#include <cstdio>

#include "exchanges/log/frame_description.h"
#include "link/command_frame.h"
#include "link/control_bytes.h"
#include "link/hex_text.h"
#include "platform/shown_text.h"

namespace tarvel {

namespace {

// Wide enough for a short command frame; a longer frame pushes its meaning to the right.
constexpr std::size_t kHexWidth = 17;
// Bytes nobody expected are written this many to a line.
constexpr std::size_t kStrayPerLine = 16;
// A reply the register never ends is cut here so a babbling line cannot grow one log line
// without bound; the reply reader itself stops after 100 reads.
constexpr std::size_t kLongestReply = 512;
// Letters say the direction: an arrow alone is a thin glyph in many fixed fonts.
constexpr const char *kOut = "ПК→ФР";
constexpr const char *kIn = "ФР→ПК";
constexpr const char *kNone = "     ";
// A frame of more bytes than this is written meaning first, its bytes below it this many to a
// line under the hex column, so no log line runs far past a window's width.
constexpr std::size_t kHexPerLine = 16;

std::string padded(std::string hex) {
    if (hex.size() < kHexWidth) hex.append(kHexWidth - hex.size(), ' ');
    return hex;
}

// The characters of a UTF-8 text: every byte but the continuation bytes.
std::size_t characters(const std::string &text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string timesSuffix(std::size_t count) {
    return count > 1 ? " ×" + std::to_string(count) : std::string();
}

// As many "**" as `count` bytes.
std::string hiddenBytes(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "**" : " **";
    return text;
}

// The bytes in hex with the places in `hidden` written "**".
std::string maskedHex(std::span<const std::uint8_t> bytes, const std::vector<std::size_t> &hidden) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) text += ' ';
        const bool secret = std::find(hidden.begin(), hidden.end(), i) != hidden.end();
        text += secret ? std::string("**") : hexBytes(bytes.subspan(i, 1));
    }
    return text;
}

} // namespace

ExchangeFormatter::ExchangeFormatter(std::function<void(LogLine)> emit) : emit_(std::move(emit)) {}

std::string ExchangeFormatter::timeText(LogClock::time_point at) const {
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - origin_).count();
    // One clock per exchange: a line never shows an earlier time than the line before it (an
    // event of the window's thread stamped just before a heading, the network port's notes on
    // its negotiation, stamped as each answer came).
    ms = std::max(ms, lastShownMs_);
    lastShownMs_ = ms;
    char text[32];
    std::snprintf(text, sizeof text, "%6lld мс", ms);
    return text;
}

void ExchangeFormatter::emitLine(LogClock::time_point at, const char *direction,
                                 const std::string &hex, const std::string &meaning,
                                 const std::string &revealedHex,
                                 const std::string &revealedMeaning) {
    const std::string head = timeText(at) + "  " + direction + "  ";
    const std::string &shownMeaning = revealedMeaning.empty() ? meaning : revealedMeaning;
    if (hex.size() < kHexPerLine * 3) {
        LogLine line;
        line.text = head + padded(hex) + "  " + meaning;
        if (!revealedHex.empty()) line.revealed = head + padded(revealedHex) + "  " + shownMeaning;
        emit_(std::move(line));
        return;
    }
    emit_(LogLine{head + meaning, shownMeaning == meaning ? std::string() : head + shownMeaning});
    // Continuation lines start under the hex column; "XX " per byte in both forms, so the
    // masked and the shown hex break at the same places.
    const std::string indent(characters(head), ' ');
    constexpr std::size_t chunk = kHexPerLine * 3;
    for (std::size_t from = 0; from < hex.size(); from += chunk) {
        LogLine line;
        line.text = indent + hex.substr(from, chunk - 1);
        if (!revealedHex.empty()) line.revealed = indent + revealedHex.substr(from, chunk - 1);
        emit_(std::move(line));
    }
}

void ExchangeFormatter::add(const PortEvent &event) {
    if (!originSet_) {
        origin_ = event.at;
        lastShownMs_ = 0;
        originSet_ = true;
    }
    using Kind = PortEvent::Kind;
    switch (event.kind) {
    case Kind::Sent:
    case Kind::SendFailed:
        flushReadFailures();
        flushReply();
        flushStray();
        addSent(event);
        return;
    case Kind::Received:
        flushSent();
        flushReadFailures();
        receive(event);
        return;
    case Kind::ReadTimeout:
    case Kind::ReadClosed:
    case Kind::ReadStopped:
        flushSent();
        flushReply();
        flushStray();
        readFailed(event);
        return;
    default:
        break;
    }
    // Any other event ends what was being sent.
    flushSent();
    flush();
    switch (event.kind) {
    // Port names and the system's words come from outside: their control characters are shown
    // escaped, so a name cannot forge a line of the log or act on a terminal showing it.
    case Kind::Opened:
        emitLine(event.at, kNone, {},
                 "порт открыт: " + platform::escapeControls(event.text) + ", " +
                     std::to_string(event.speed));
        break;
    case Kind::OpenFailed:
        emitLine(
            event.at, kNone, {},
            "порт не открыт: " + platform::escapeControls(event.text) + ", " +
                std::to_string(event.speed) +
                (event.detail.empty() ? "" : " (" + platform::escapeControls(event.detail) + ")"));
        break;
    case Kind::Closed:
        emitLine(event.at, kNone, {}, "порт закрыт");
        break;
    case Kind::Note:
        emitLine(event.at, kNone, {}, event.text);
        break;
    case Kind::Drained:
        emitLine(event.at, kIn, {}, "сброшено " + std::to_string(event.count) + " байт");
        break;
    case Kind::Stray: {
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t *>(event.text.data()), event.text.size());
        std::string hex = hexBytes(bytes.first(std::min(bytes.size(), kStrayPerLine)));
        if (bytes.size() > kStrayPerLine) hex += " …";
        emitLine(event.at, kIn, hex, "неожиданные байты: " + std::to_string(bytes.size()));
        break;
    }
    case Kind::Heading: {
        origin_ = event.at;
        lastShownMs_ = 0;
        lastSent_ = LastSent::Nothing;
        stepBegun_ = true;
        lastCommand_ = 0;
        LogLine line;
        line.text = platform::escapeControls(
            "—— " + (event.detail.empty() ? "" : event.detail + "  ") + event.text);
        emit_(std::move(line));
        break;
    }
    default:
        break;
    }
}

void ExchangeFormatter::flush() {
    if (!frameInProgress()) flushSent();
    flushReadFailures();
    flushReply();
    flushStray();
}

bool ExchangeFormatter::frameInProgress() const {
    return !sent_.empty() && sentFrameLength_ > 0 && sentNext_ < sentFrameLength_;
}

void ExchangeFormatter::forgetFrameInProgress() {
    if (!frameInProgress()) return;
    sent_.clear();
    sendFailures_ = 0;
}

// Bytes belong together while each takes the next place in the exchange; a byte in another
// place begins a new step, and one whose place is not the first begins a step whose start this
// log never saw (it began listening half-way, or the start went to a flush). A heading begins a
// step, and no frame runs across one: the first byte after it that belongs to no announced frame
// starts afresh, though the port counts it on from the bytes before (the reply reader's last
// EOT, then the next line's probe, with no read between them).
void ExchangeFormatter::addSent(const PortEvent &event) {
    const bool continues = !sent_.empty() && event.position > 0 && event.position == sentNext_ &&
                           event.frameLength == sentFrameLength_;
    const bool afterHeading = stepBegun_;
    stepBegun_ = false;
    if (!continues) {
        flushSent();
        sentAt_ = event.at;
        sentFromStart_ = event.position == 0 || (afterHeading && event.frameLength == 0);
        sentFrameLength_ = event.frameLength;
    }
    sent_.push_back(event.byte);
    sentNext_ = event.position + 1;
    if (event.kind == PortEvent::Kind::SendFailed) ++sendFailures_;
    if (sentFrameLength_ > 0 && sentNext_ >= sentFrameLength_) flushSent();
}

void ExchangeFormatter::flushSent() {
    if (sent_.empty()) return;
    std::string meaning;
    std::string hex = hexBytes(sent_);
    std::string revealedHex;
    const auto masked = [&](auto hidden) {
        std::string text;
        for (std::size_t i = 0; i < sent_.size(); ++i) {
            const std::uint8_t byte = sent_[i];
            text += (text.empty() ? "" : " ") +
                    (hidden(i) ? std::string("**") : hexBytes(std::span(&byte, 1)));
        }
        return text;
    };
    if (!sentFromStart_) {
        // Where the password and the checksum lie in bytes without their start is not known:
        // they are all hidden.
        meaning = "часть кадра, начало которого не записано";
        lastSent_ = LastSent::Frame;
        lastCommand_ = 0;
        revealedHex = std::move(hex);
        hex = masked([](std::size_t) { return true; });
    } else if (sentFrameLength_ > 0 || sent_[0] == ctl::STX) {
        meaning = describeCommandFrame(sent_);
        lastSent_ = LastSent::Frame;
        lastCommand_ = sent_.size() > commandOffset ? sent_[commandOffset] : 0;
        // The password byte, and the checksum that gives it away through the XOR: the last byte
        // of an announced frame, else the byte behind ETX.
        const std::size_t checksumAt = sentFrameLength_ > 0 ? sentFrameLength_ - 1
                                       : sent_.size() >= 5 && sent_[sent_.size() - 2] == ctl::ETX
                                           ? sent_.size() - 1
                                           : sent_.size();
        revealedHex = std::move(hex);
        hex = masked([&](std::size_t i) { return i == passwordOffset || i == checksumAt; });
        lastFrame_ = sent_;
        lastChecksumAt_ = checksumAt;
        echoed_ = 0;
    } else if (sent_.size() == 1 && !controlByteName(sent_[0]).empty()) {
        meaning = controlByteName(sent_[0]);
        lastSent_ = sent_[0] == ctl::ENQ ? LastSent::Probe : LastSent::Other;
    } else {
        meaning = "байты";
        lastSent_ = LastSent::Other;
    }
    if (sendFailures_ == sent_.size())
        meaning += " (не отправлено)";
    else if (sendFailures_ > 0)
        meaning += " (не отправлено байт: " + std::to_string(sendFailures_) + ")";
    emitLine(sentAt_, kOut, hex, meaning, revealedHex);
    sent_.clear();
    sendFailures_ = 0;
    sentFrameLength_ = 0;
    sentFromStart_ = true;
}

void ExchangeFormatter::readFailed(const PortEvent &event) {
    if (failures_ > 0 && (event.kind != failureKind_ || event.inputMs != failureInputMs_))
        flushReadFailures();
    if (failures_ == 0) {
        failureKind_ = event.kind;
        failureInputMs_ = event.inputMs;
        failuresAt_ = event.at;
    }
    ++failures_;
}

void ExchangeFormatter::flushReadFailures() {
    if (failures_ == 0) return;
    std::string meaning;
    switch (failureKind_) {
    case PortEvent::Kind::ReadClosed:
        meaning = "чтение невозможно: порт закрыт";
        break;
    case PortEvent::Kind::ReadStopped:
        meaning = "чтение прервано: остановлено";
        break;
    default:
        meaning = "нет ответа за " + std::to_string(failureInputMs_) + " мс";
        break;
    }
    emitLine(failuresAt_, kIn, {}, meaning + timesSuffix(failures_));
    failures_ = 0;
}

// True when `byte` repeats the password or the checksum of the last frame sent, as the next
// byte of an echo of that frame.
bool ExchangeFormatter::echoesSecret(std::uint8_t byte) {
    if (echoed_ < lastFrame_.size() && byte == lastFrame_[echoed_]) {
        const std::size_t place = echoed_++;
        return place == passwordOffset || place == lastChecksumAt_;
    }
    echoed_ = !lastFrame_.empty() && byte == lastFrame_[0] ? 1 : 0;
    return false;
}

void ExchangeFormatter::receive(const PortEvent &event) {
    const std::uint8_t byte = event.byte;
    const bool secret = echoesSecret(byte);
    switch (reply_.add(byte)) {
    case FrameParser::Role::Start:
        flushStray();
        replyAt_ = event.at;
        return;
    case FrameParser::Role::Checksum:
        replyChecksumSecret_ = secret;
        flushReply();
        return;
    case FrameParser::Role::Outside:
        break;
    default:
        if (secret) replySecrets_.push_back(reply_.frame().size() - 1);
        if (!reply_.ended() && reply_.wire().size() >= kLongestReply)
            flushReply("ответ оборван: длиннее " + std::to_string(kLongestReply) + " байт");
        return;
    }
    // A hidden byte that happens to be a control byte is no handshake: it goes with the bytes
    // nobody expected, hidden.
    if (!secret && (byte == ctl::ENQ || byte == ctl::ACK || byte == ctl::NAK || byte == ctl::EOT)) {
        flushStray();
        std::string meaning = controlByteName(byte);
        if (byte == ctl::ENQ) meaning += " (ФР начинает ответ)";
        if (byte == ctl::ACK && lastSent_ == LastSent::Probe) meaning += " (ФР готов)";
        if (byte == ctl::ACK && lastSent_ == LastSent::Frame) meaning += " (кадр принят)";
        if (byte == ctl::NAK && lastSent_ == LastSent::Probe) meaning += " (ФР занят)";
        if (byte == ctl::NAK && lastSent_ == LastSent::Frame) meaning += " (кадр не принят)";
        emitLine(event.at, kIn, hexBytes(std::span(&byte, 1)), meaning);
        return;
    }
    if (stray_.empty()) strayAt_ = event.at;
    if (secret) straySecrets_.push_back(stray_.size());
    stray_.push_back(byte);
    if (stray_.size() >= kStrayPerLine) flushStray();
}

void ExchangeFormatter::flushReply(const std::string &note) {
    if (!reply_.started()) return;
    const std::vector<std::uint8_t> &frame = reply_.frame();
    std::string hex = hexBytes(frame);
    std::string meaning;
    if (!reply_.ended()) {
        meaning = note.empty() ? std::string("ответ оборван до ETX") : note;
    } else {
        meaning = lastCommand_ == kModeCommand ? describeModeReply(frame) : describeReply(frame);
        if (reply_.hasChecksum())
            hex += " " + byteToHex(reply_.checksum());
        else
            meaning += ", без контрольной суммы";
    }
    if (reply_.escapes() > 0) meaning += "; на линии: " + hexBytes(reply_.wire());
    if (replySecrets_.empty() && !replyChecksumSecret_) {
        emitLine(replyAt_, kIn, hex, meaning);
    } else {
        // The frame sent, come back: its words would name the password as a result code, and
        // its bytes on the line hold it too.
        std::string masked = maskedHex(frame, replySecrets_);
        if (reply_.hasChecksum())
            masked += replyChecksumSecret_ ? " **" : " " + byteToHex(reply_.checksum());
        std::string hidden = "кадр ПК→ФР вернулся с линии (эхо)";
        if (reply_.escapes() > 0) hidden += "; на линии: " + hiddenBytes(reply_.wire().size());
        emitLine(replyAt_, kIn, masked, hidden, hex, meaning);
    }
    reply_.reset();
    replySecrets_.clear();
    replyChecksumSecret_ = false;
}

void ExchangeFormatter::flushStray() {
    if (stray_.empty()) return;
    if (straySecrets_.empty())
        emitLine(strayAt_, kIn, hexBytes(stray_), "неожиданные байты");
    else
        emitLine(strayAt_, kIn, maskedHex(stray_, straySecrets_), "неожиданные байты",
                 hexBytes(stray_));
    stray_.clear();
    straySecrets_.clear();
}

} // namespace tarvel
