// Shortened line timings for tests that only wait out a time-out: TARVEL_LINE_TIMINGS, e.g.
// "input=20,search=10", in milliseconds. Operators never need it; the register's own timings are
// the default.
#pragma once

#include "link/line_timings.h"

#include <optional>
#include <string_view>

namespace tarvel::cli {

// The timings a text of name=milliseconds pairs gives (names: input, output, polling, search;
// 1 to 60000 ms), the rest left at their defaults; nothing when the text is not of that form.
std::optional<LineTimings> parseLineTimings(std::string_view text);

} // namespace tarvel::cli
