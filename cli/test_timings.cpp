// The TARVEL_LINE_TIMINGS text: comma-separated name=milliseconds pairs.
#include "cli/test_timings.h"

#include <charconv>

namespace tarvel::cli {

// Cuts one pair after another off the front of the text and sets its value in a local set of
// timings, returned only once every pair has passed, so one bad pair discards the good ones before
// it.
std::optional<LineTimings> parseLineTimings(std::string_view text) {
    LineTimings timings;
    for (bool more = true; more;) {
        const std::size_t comma = text.find(',');
        const std::string_view pair = text.substr(0, comma);
        // After a trailing comma, as in "input=20,", one more round sees an empty pair and refuses
        // the text.
        more = comma != std::string_view::npos;
        if (more) text.remove_prefix(comma + 1);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = pair.substr(0, equals);
        const std::string_view digits = pair.substr(equals + 1);
        int ms = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
        // from_chars reads "20ms" as 20 without an error; only the end check refuses it.
        if (error != std::errc() || end != digits.data() + digits.size() || ms < 1 || ms > 60000)
            return std::nullopt;
        // A repeated name is accepted, and its last value wins.
        if (name == "input")
            timings.inputMs = ms;
        else if (name == "output")
            timings.outputMs = ms;
        else if (name == "polling")
            timings.pollingMs = ms;
        else if (name == "search")
            timings.searchPauseMs = ms;
        else
            return std::nullopt;
    }
    return timings;
}

} // namespace tarvel::cli
