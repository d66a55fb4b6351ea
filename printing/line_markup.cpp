// The style prefix of a sample-receipt line and the frame it selects.
#include "printing/line_markup.h"

namespace tarvel {

MarkedLine markupLine(std::string_view line) {
    // Only the first character counts, and at most that one is dropped.
    if (line.empty()) return {LineStyle::Plain, std::string()};
    switch (line.front()) {
    case '!':
        return {LineStyle::Bold, std::string(line.substr(1))};
    case '?':
        return {LineStyle::Double, std::string(line.substr(1))};
    case '^':
        // The fiscal-memory-sign line keeps its '^': it is printed with the rest.
        return {LineStyle::FiscalSign, std::string(line)};
    default:
        return {LineStyle::Plain, std::string(line)};
    }
}

std::vector<std::uint8_t> buildLineFrame(const MarkedLine &line, std::uint8_t password,
                                         PrintBuffer &buffer) {
    switch (line.style) {
    case LineStyle::Bold:
        return buildBoldLineFrame(line.text, password);
    case LineStyle::Double:
        return buildDoubleLineFrame(line.text, password);
    case LineStyle::FiscalSign:
        return buildFiscalSignLineFrame(line.text, password, buffer);
    case LineStyle::Plain:
        break;
    }
    return buildPlainLineFrame(line.text, password);
}

} // namespace tarvel
