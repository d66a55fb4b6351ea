// What every exchange is given besides its values: the line timings, the two ways to stop it,
// and where it reports how far it has come.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "link/line_timings.h"

namespace tarvel {

class StopSignal;

// One report of progress, made on the exchange's own thread before the step it names begins.
struct ExchangeProgress {
    enum class Kind {
        Connect,      // the connect's probe of `port` at `speed`
        SearchStep,   // step `step` of `total` of the port search: `port` at `speed`
        SearchStatus, // the port search's closing status query of `port` at `speed`
        Status,       // the status query
        Mode,         // the mode query
        PrintLine,    // line `step` of `total` of a print job
        // The register has kept silent for `step` whole seconds since the last command or probe
        // (told once a second from the first on): the exchange is waiting for it.
        Waiting,
    };
    Kind kind = Kind::Connect;
    int step = 0; // 1-based
    int total = 0;
    std::string port{};  // connect, search step and status: the port name tried ("COM3")
    std::string speed{}; // and its speed ("9600")
};

struct ExchangeContext {
    LineTimings timings;
    // Stops at once: every wait wakes, nothing more is sent, the exchange returns `stopped`.
    // Given to the port for the exchange's length. nullptr: cannot be stopped.
    StopSignal *stop = nullptr;
    // Stops a print job once the line being printed is done. nullptr: not asked for.
    const std::atomic<bool> *stopAfterLine = nullptr;
    // Called on the exchange's thread; may be empty.
    std::function<void(const ExchangeProgress &)> onProgress;

    bool stopRequested() const;
    void report(const ExchangeProgress &progress) const {
        if (onProgress) onProgress(progress);
    }
};

} // namespace tarvel
