// TCommPortDriver's device on the Win32 serial API: open, line settings, the waits, close. Every
// transfer is overlapped and waited for together with the stop signal's event, so a stop wakes a
// wait at once; a read takes one byte and returns the moment it is queued.
#include "link/comm_port_driver.h"

#include <windows.h>

#include "platform/win32_text.h"

#include <algorithm>
#include <cstring>

#include "link/deadline.h"
#include "link/stop_signal.h"

namespace tarvel {
namespace {

// The system's own words for an error, in UTF-8, without the trailing line break.
std::string systemText(DWORD error) {
    std::string text = platform::systemErrorText(error);
    if (text.empty()) text = "error " + std::to_string(error);
    return text;
}

PortOpenFailure::Kind kindOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
        return PortOpenFailure::Kind::NoSuchPort;
    // Windows opens a port for one program only: another holder shows as access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return PortOpenFailure::Kind::Busy;
    default:
        return PortOpenFailure::Kind::System;
    }
}

// The line's settings, every field given: a DCB read back from the port's previous user may
// carry any handshake, a NUL filter or abort-on-error, and none of it may stay.
DCB wantedLine(std::uint32_t speed) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = speed;
    dcb.fBinary = TRUE; // every byte passes unchanged, 0x00 included
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    // Unused while XON/XOFF is off, but a driver checks them: distinct characters and limits
    // well inside the input queue.
    dcb.XonLim = TCommPortDriver::kInBufSize / 4;
    dcb.XoffLim = TCommPortDriver::kInBufSize / 4;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    return dcb;
}

// Whether the port as it reads back carries the line as the register needs it: speed, 8N1, no
// handshake of either kind, every byte passed, no abort on a line error. DTR and RTS are not
// compared: they are raised apart.
bool lineReady(const DCB &now, const DCB &wanted) {
    return now.BaudRate == wanted.BaudRate && now.ByteSize == wanted.ByteSize &&
           now.Parity == wanted.Parity && now.StopBits == wanted.StopBits &&
           now.fBinary == wanted.fBinary && now.fParity == wanted.fParity &&
           now.fOutxCtsFlow == wanted.fOutxCtsFlow && now.fOutxDsrFlow == wanted.fOutxDsrFlow &&
           now.fDsrSensitivity == wanted.fDsrSensitivity && now.fOutX == wanted.fOutX &&
           now.fInX == wanted.fInX && now.fErrorChar == wanted.fErrorChar &&
           now.fNull == wanted.fNull && now.fAbortOnError == wanted.fAbortOnError &&
           now.fDtrControl != DTR_CONTROL_HANDSHAKE && now.fRtsControl != RTS_CONTROL_HANDSHAKE &&
           now.fRtsControl != RTS_CONTROL_TOGGLE;
}

// How long a cancelled transfer may take to end before it is given up (a device going away can
// hold it).
constexpr DWORD kCancelWaitMs = 500;

} // namespace

struct TCommPortDriver::TransferBlock {
    OVERLAPPED overlapped{};
    std::uint8_t buffer[4096];
};

bool TCommPortDriver::deviceOpen() const {
    return handle_ != nullptr;
}

bool TCommPortDriver::openDevice(const std::string &path) {
    auto fail = [this, &path](PortOpenFailure::Kind kind, DWORD error) {
        failure_.kind = kind;
        failure_.device = path;
        failure_.systemText = error ? systemText(error) : "";
        return false;
    };

    // No sharing, and only what already exists: nothing is ever created under a typed name.
    HANDLE handle = CreateFileW(platform::wideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return fail(kindOf(error), error);
    }
    // Only serial devices: a file or a pipe opened under a typed path is closed untouched. A
    // port is known by its answering GetCommState, not by its file type: some virtual-COM
    // drivers give another type than FILE_TYPE_CHAR.
    DCB probe{};
    probe.DCBlength = sizeof probe;
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || !GetCommState(handle, &probe)) {
        CloseHandle(handle);
        return fail(PortOpenFailure::Kind::NotATerminal, 0);
    }
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return fail(PortOpenFailure::Kind::System, error);
    }

    handle_ = handle;
    ioEvent_ = event;
    io_ = new TransferBlock;
    devicePath_ = path;
    // The queue sizes are a request; the driver may grant others.
    SetupComm(handle_, kInBufSize, kOutBufSize);
    if (!applyLineSettings()) {
        const DWORD error = GetLastError();
        closeDevice();
        return fail(PortOpenFailure::Kind::BadSpeed, error);
    }
    // A read waits in the device until its bytes are there, a write until they are taken; the
    // time-outs are kept here, where a stop can cut them short. (Wine ignores a read's total
    // time-out on some devices, so the device's own time-outs are not relied on.)
    COMMTIMEOUTS timeouts{};
    if (!SetCommTimeouts(handle_, &timeouts)) {
        const DWORD error = GetLastError();
        closeDevice();
        return fail(PortOpenFailure::Kind::System, error);
    }
    return true;
}

bool TCommPortDriver::applyLineSettings() {
    if (speed_ == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DCB wanted = wantedLine(speed_);
    if (!SetCommState(handle_, &wanted)) {
        // A device without modem lines (a pseudo-terminal under wine) refuses the DTR and RTS
        // part after taking the rest. The line counts as set only when everything it needs
        // reads back as asked; DTR and RTS are then raised on their own, and only that step
        // may fail.
        const DWORD error = GetLastError();
        DCB now{};
        now.DCBlength = sizeof now;
        if (!GetCommState(handle_, &now) || !lineReady(now, wanted)) {
            SetLastError(error);
            return false;
        }
        EscapeCommFunction(handle_, SETDTR);
        EscapeCommFunction(handle_, SETRTS);
    }
    // Whatever arrived before the port was opened, or before the speed changed, is lost.
    PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    return true;
}

void TCommPortDriver::closeDevice() {
    if (!handle_) return;
    CancelIo(handle_);
    CloseHandle(handle_);
    CloseHandle(ioEvent_);
    delete io_; // no transfer is pending: each ends, or is given up, within transfer()
    io_ = nullptr;
    handle_ = nullptr;
    ioEvent_ = nullptr;
    devicePath_.clear();
    reading_ = false;
}

unsigned long TCommPortDriver::queued(bool input) {
    COMSTAT status{};
    DWORD errors = 0;
    if (!ClearCommError(handle_, &errors, &status)) return 0;
    return input ? status.cbInQue : status.cbOutQue;
}

long TCommPortDriver::transfer(bool reading, void *data, unsigned long size, int waitMs) {
    if (!io_) return -1;
    size = std::min<unsigned long>(size, sizeof io_->buffer);
    if (!reading) std::memcpy(io_->buffer, data, size);
    // A line error (a framing error, routine while the search tries wrong speeds) fails a
    // transfer with ERROR_OPERATION_ABORTED on a port that aborts on errors, until the error is
    // cleared: cleared once and tried again before the device counts as gone.
    for (int attempt = 0;; ++attempt) {
        OVERLAPPED &overlapped = io_->overlapped;
        overlapped = OVERLAPPED{};
        overlapped.hEvent = ioEvent_;
        ResetEvent(ioEvent_);
        const BOOL done = reading ? ReadFile(handle_, io_->buffer, size, nullptr, &overlapped)
                                  : WriteFile(handle_, io_->buffer, size, nullptr, &overlapped);
        DWORD error = 0;
        DWORD moved = 0;
        if (!done && GetLastError() != ERROR_IO_PENDING) {
            error = GetLastError();
        } else {
            bool cancelled = false;
            if (!done) {
                HANDLE waits[2] = {ioEvent_,
                                   stop_ ? static_cast<HANDLE>(stop_->waitHandle()) : nullptr};
                const DWORD count = waits[1] ? 2 : 1;
                const DWORD woke = WaitForMultipleObjects(
                    count, waits, FALSE, static_cast<DWORD>(waitMs > 0 ? waitMs : 0));
                // Time up or a stop: the transfer is cancelled. What it moved before that still
                // counts: a byte read in that instant is taken, not lost.
                if (woke != WAIT_OBJECT_0) {
                    CancelIoEx(handle_, &overlapped);
                    cancelled = true;
                    // The cancel's end is awaited for a bounded time only. Given up, the block
                    // stays with the system, which may still write to it.
                    if (WaitForSingleObject(ioEvent_, kCancelWaitMs) != WAIT_OBJECT_0) {
                        io_ = nullptr;
                        return -1;
                    }
                }
            }
            if (!GetOverlappedResult(handle_, &overlapped, &moved, FALSE)) {
                error = GetLastError();
                if (error == ERROR_OPERATION_ABORTED && cancelled) error = 0;
            }
        }
        if (error == 0) {
            if (reading) std::memcpy(data, io_->buffer, moved);
            return static_cast<long>(moved);
        }
        if (error != ERROR_OPERATION_ABORTED || attempt > 0) return -1;
        DWORD lineErrors = 0;
        COMSTAT status{};
        ClearCommError(handle_, &lineErrors, &status);
    }
}

// A stop does not refuse a byte that the line takes at once, so a frame already begun is sent
// whole; it only ends a wait for room.
bool TCommPortDriver::writeDeviceByte(std::uint8_t byte) {
    const Deadline deadline(timings_.outputMs);
    for (;;) {
        if (queued(false) < static_cast<unsigned long>(kOutBufSize)) {
            const long n = transfer(false, &byte, 1, deadline.millisecondsLeft());
            if (n == 1) return true;
            if (n < 0) {
                hangUp();
                return false;
            }
        }
        if (deadline.passed() || stopRequested()) return false;
        // The queue drains at the line speed: look again shortly, or at once on a stop.
        if (stop_)
            stop_->waitFor(1);
        else
            Sleep(1);
    }
}

bool TCommPortDriver::readDeviceByte(std::uint8_t &byte) {
    const Deadline deadline(timings_.inputMs);
    for (;;) {
        const int left = deadline.millisecondsLeft();
        std::uint8_t value = 0;
        const long n = transfer(true, &value, 1, left);
        if (n == 1) {
            byte = value;
            return true;
        }
        if (n < 0) {
            hangUp();
            return false;
        }
        if (left == 0 || deadline.passed() || stopRequested()) return false;
    }
}

std::size_t TCommPortDriver::drainDevice() {
    // A bounded amount per tick, so a flood of bytes cannot hold the window.
    std::uint8_t junk[4096];
    std::size_t drained = 0;
    for (int round = 0; round < 16; ++round) {
        // No more than is queued, so the read completes at once.
        const unsigned long waiting = queued(true);
        if (waiting == 0) break;
        const long n = transfer(true, junk, waiting < sizeof junk ? waiting : sizeof junk, 0);
        if (n < 0) {
            hangUp();
            break;
        }
        if (n == 0) break;
        drained += static_cast<std::size_t>(n);
    }
    return drained;
}

} // namespace tarvel
