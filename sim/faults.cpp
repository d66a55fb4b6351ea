// Parsing of --fault and the choice of faults for one command frame.
#include "faults.h"

#include "hex_text.h"

#include <stdexcept>
#include <string>

namespace sim {

namespace {

// Turns the text of a --fault option into a Fault, then folds a list of faults into what goes
// wrong with one command frame. Parsing cuts off the frame number and the argument, looks the name
// up in a table and reads the argument in the form the table gives. Text that does not fit ends in
// an exception quoting the whole option. The folding step relies on those checks and keeps no
// count of its own: the caller passes the frame number.
struct FaultName {
    std::string_view name;
    FaultKind kind;
    enum { None, Byte, Bytes, Number } argument;
};

constexpr FaultName faultNames[] = {
    {"silent-after-frame", FaultKind::SilentAfterFrame, FaultName::None},
    {"frame-answer", FaultKind::FrameAnswer, FaultName::Byte},
    {"no-enq", FaultKind::NoEnq, FaultName::None},
    {"enq-delay", FaultKind::EnqDelay, FaultName::Number},
    {"silent-after-enq", FaultKind::SilentAfterEnq, FaultName::None},
    {"garbage", FaultKind::Garbage, FaultName::Bytes},
    {"cut-reply", FaultKind::CutReply, FaultName::Number},
    {"no-etx", FaultKind::NoEtx, FaultName::None},
    {"flood", FaultKind::Flood, FaultName::Number},
    {"hangup", FaultKind::Hangup, FaultName::None},
};

[[noreturn]] void refuse(std::string_view text, std::string_view why) {
    throw std::invalid_argument("--fault " + std::string(text) + ": " + std::string(why));
}

} // namespace

Fault parseFault(std::string_view text) {
    std::string_view rest = text;
    std::optional<unsigned long> onlyFrame;
    // The frame number is cut off first, so that it does not end up in the argument:
    // "enq-delay=500@2" gives frame 2, then the name "enq-delay" and the argument "500".
    if (auto at = rest.rfind('@'); at != std::string_view::npos) {
        onlyFrame = decimalNumber(rest.substr(at + 1));
        if (!onlyFrame || *onlyFrame == 0) refuse(text, "@N needs a frame number from 1");
        rest = rest.substr(0, at);
    }
    std::string_view name = rest;
    std::optional<std::string_view> argument;
    // "garbage=" yields an argument that is present but empty; it passes the presence check below
    // and is refused by bytesFromHex.
    if (auto eq = rest.find('='); eq != std::string_view::npos) {
        name = rest.substr(0, eq);
        argument = rest.substr(eq + 1);
    }
    for (const FaultName &known : faultNames) {
        if (known.name != name) continue;
        Fault fault{known.kind, {}, 0, onlyFrame};
        // True when the table and the text disagree: "no-enq=1" gives true != false, "flood"
        // without a number gives false != true. Past this check the cases that take an argument
        // can dereference it.
        if ((known.argument == FaultName::None) != !argument)
            refuse(text,
                   known.argument == FaultName::None ? "takes no argument" : "needs an argument");
        switch (known.argument) {
        case FaultName::None:
            break;
        case FaultName::Byte: {
            auto byte = fieldFromHex(*argument, 1);
            if (!byte) refuse(text, "needs one byte as two hex digits");
            fault.bytes = *byte;
            break;
        }
        case FaultName::Bytes: {
            auto bytes = bytesFromHex(*argument);
            if (!bytes) refuse(text, "needs bytes as pairs of hex digits");
            fault.bytes = *bytes;
            break;
        }
        case FaultName::Number: {
            auto number = decimalNumber(*argument);
            if (!number) refuse(text, "needs a decimal number");
            fault.amount = *number;
            break;
        }
        }
        return fault;
    }
    // Reached only when no name matched, since a match returns or throws. refuse() never returns,
    // so no return value is needed here.
    refuse(text, "unknown fault");
}

FrameFaults faultsForFrame(const std::vector<Fault> &faults, unsigned long frameNumber) {
    FrameFaults active;
    for (const Fault &fault : faults) {
        // A fault without a frame number applies to every frame.
        if (fault.onlyFrame && *fault.onlyFrame != frameNumber) continue;
        switch (fault.kind) {
        case FaultKind::SilentAfterFrame:
            active.silentAfterFrame = true;
            break;
        case FaultKind::FrameAnswer:
            // front() needs a non-empty vector; parseFault ensures it by accepting exactly one
            // byte for this kind.
            active.frameAnswer = fault.bytes.front();
            break;
        case FaultKind::NoEnq:
            active.noEnq = true;
            break;
        case FaultKind::EnqDelay:
            active.enqDelay = std::chrono::milliseconds(fault.amount);
            break;
        case FaultKind::SilentAfterEnq:
            active.silentAfterEnq = true;
            break;
        case FaultKind::Garbage:
            // Repeated garbage faults add up in list order, whereas for the kinds that carry a
            // single value the last one wins.
            active.garbage.insert(active.garbage.end(), fault.bytes.begin(), fault.bytes.end());
            break;
        case FaultKind::CutReply:
            // Zero is a real setting here, distinct from an unset optional, which means the reply
            // is not cut.
            active.cutReply = fault.amount;
            break;
        case FaultKind::NoEtx:
            active.noEtx = true;
            break;
        case FaultKind::Flood:
            active.flood = fault.amount;
            break;
        case FaultKind::Hangup:
            active.hangup = true;
            break;
        }
    }
    return active;
}

} // namespace sim
