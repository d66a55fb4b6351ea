// The one-character prefix of a sample-receipt line that picks its print style, and the frame
// for a marked line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printing/line_frames.h"

namespace tarvel {

enum class LineStyle { Plain, Bold, Double, FiscalSign };

struct MarkedLine {
    LineStyle style;
    std::string text; // what the style's frame prints
};

// '!' bold and '?' double, each without that one character; '^' the fiscal-memory-sign line,
// whole; anything else, and the empty line, plain and whole.
MarkedLine markupLine(std::string_view line);

// The frame of the line's style.
std::vector<std::uint8_t> buildLineFrame(const MarkedLine &line, std::uint8_t password,
                                         PrintBuffer &buffer);

} // namespace tarvel
