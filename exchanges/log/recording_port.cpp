// The recording port.
#include "exchanges/log/recording_port.h"

#include "link/port_failure_text.h"
#include "link/stop_signal.h"

namespace tarvel {

// Passes calls on to the inner port and then tells the log what came of them, so an event can say
// whether the call succeeded. It keeps its own copies of the port name, speed, read time-out and
// stop signal to fill in the events. The place in the current run of sent bytes is counted even
// while nobody records, so a log that starts listening in mid-frame still gets true positions. A
// read, a new connection or a newly announced frame starts that count again.
RecordingPort::RecordingPort(SerialPort &inner, ExchangeLog &log, const LineTimings &timings)
    : inner_(inner), log_(log), inputMs_(timings.inputMs) {}

void RecordingPort::setPortName(const std::string &name) {
    portName_ = name;
    inner_.setPortName(name);
}

void RecordingPort::setBaudRateValue(std::uint32_t speed) {
    speed_ = speed;
    inner_.setBaudRateValue(speed);
}

void RecordingPort::setTimings(const LineTimings &timings) {
    inputMs_ = timings.inputMs;
    inner_.setTimings(timings);
}

void RecordingPort::setStopSignal(const StopSignal *stop) {
    stop_ = stop;
    inner_.setStopSignal(stop);
}

bool RecordingPort::Connect() {
    sendPosition_ = 0;
    frameLength_ = 0;
    const bool opened = inner_.Connect();
    if (log_.recording()) {
        // A network port's own account of its opening (its server, each negotiated option).
        for (const PortNote &note : inner_.openNotes()) {
            PortEvent line;
            line.kind = PortEvent::Kind::Note;
            // The note keeps the time it was made, not the time it is recorded here, after the
            // opening has ended.
            line.at = note.at;
            line.text = note.text;
            log_.record(line);
        }
        PortEvent event;
        event.kind = opened ? PortEvent::Kind::Opened : PortEvent::Kind::OpenFailed;
        event.at = log_.now();
        event.text = portName_;
        event.speed = speed_;
        if (!opened) event.detail = openFailureText(inner_.lastOpenFailure());
        log_.record(event);
    }
    return opened;
}

void RecordingPort::Disconnect() {
    // Asked before the port is closed, because afterwards the answer is lost. Disconnecting a port
    // that was not open records nothing.
    const bool wasOpen = inner_.Connected();
    inner_.Disconnect();
    if (wasOpen && log_.recording()) {
        PortEvent event;
        event.kind = PortEvent::Kind::Closed;
        event.at = log_.now();
        log_.record(event);
    }
}

void RecordingPort::announceFrame(std::size_t length) {
    // After a frame of 5 is announced, its bytes are recorded at places 0 to 4 with length 5; the
    // byte after them starts again at 0 with length 0.
    sendPosition_ = 0;
    frameLength_ = length;
    inner_.announceFrame(length);
}

bool RecordingPort::SendByte(std::uint8_t byte) {
    const bool sent = inner_.SendByte(byte);
    recordSent(byte, sent);
    return sent;
}

std::size_t RecordingPort::SendBytes(std::span<const std::uint8_t> bytes) {
    const std::size_t sent = inner_.SendBytes(bytes);
    // The inner port returns how many bytes went out, counted from the front: with 3 of 5 sent,
    // places 0 to 2 are recorded as Sent and 3 and 4 as SendFailed. The events are stamped after
    // the whole call, not as each byte leaves.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        recordSent(bytes[i], i < sent);
    return sent;
}

void RecordingPort::recordSent(std::uint8_t byte, bool sent) {
    // Counted before recording() is asked, and for failed bytes too, so that places match the
    // frame's layout.
    const std::size_t position = sendPosition_++;
    if (log_.recording()) {
        PortEvent event;
        event.kind = sent ? PortEvent::Kind::Sent : PortEvent::Kind::SendFailed;
        event.at = log_.now();
        event.byte = byte;
        event.position = position;
        event.frameLength = frameLength_;
        log_.record(event);
    }
    // Ends the frame only after its last byte is recorded, since that event must still carry the
    // frame's length.
    if (frameLength_ > 0 && sendPosition_ >= frameLength_) {
        sendPosition_ = 0;
        frameLength_ = 0;
    }
}

bool RecordingPort::ReadByte(std::uint8_t &byte) {
    // A read ends the run of sent bytes, even when an announced frame was not sent to its end.
    sendPosition_ = 0;
    frameLength_ = 0;
    const bool read = inner_.ReadByte(byte);
    if (log_.recording()) {
        PortEvent event;
        event.at = log_.now();
        if (read) {
            event.kind = PortEvent::Kind::Received;
            event.byte = byte;
        } else if (stop_ && stop_->requested()) {
            // The stop request is tested first, so a failed read after one counts as stopped even
            // if the port is closed too. Only what neither cause explains is taken for a time-out.
            event.kind = PortEvent::Kind::ReadStopped;
        } else if (!inner_.Connected()) {
            event.kind = PortEvent::Kind::ReadClosed;
        } else {
            event.kind = PortEvent::Kind::ReadTimeout;
            event.inputMs = inputMs_;
        }
        log_.record(event);
    }
    return read;
}

std::string openFailureText(const PortOpenFailure &failure) {
    if (failure.kind == PortOpenFailure::Kind::None) return {};
    // The result reads "brief: device — system text (system words)", and each part after the first
    // appears only when it is known.
    std::string text = portFailureWords(failure, failure.device, 0).brief;
    if (!failure.device.empty()) text += ": " + failure.device;
    if (!failure.systemText.empty()) text += " — " + failure.systemText;
    // The system's own words as well, in the machine's language, when they say it otherwise.
    if (!failure.systemWords.empty() && failure.systemWords != failure.systemText)
        text += " (" + failure.systemWords + ")";
    return text;
}

} // namespace tarvel
