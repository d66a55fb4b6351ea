// One monotonic deadline per wait: every wait of the serial layer and the exchanges asks it for
// the time left, so a wait never outlasts its time-out however often it wakes.
#pragma once

#include <chrono>

namespace tarvel {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::milliseconds after) : at_(Clock::now() + after) {}
    explicit Deadline(int afterMs) : Deadline(std::chrono::milliseconds(afterMs)) {}

    // Milliseconds left, rounded up so a wait for them never wakes early; 0 once passed.
    int millisecondsLeft() const {
        const auto left = at_ - Clock::now();
        if (left <= Clock::duration::zero()) return 0;
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    bool passed() const { return Clock::now() >= at_; }

private:
    Clock::time_point at_;
};

} // namespace tarvel
