// Fuzzes the four line frames and the line markup with any line and password: every frame must
// be STX, 0x00, password, command, the recoded text, ETX and the XOR of the password through
// ETX, and the fiscal-memory-sign line must stay inside PrintBuffer whatever its length.
//
// Input: the first byte is the password byte, the rest the line in Windows-1251.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "printing/line_frames.h"
#include "printing/line_markup.h"

namespace tarvel::fuzz {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kLineCommand = 0x4C;
constexpr std::uint8_t kBoldCommand = 0x87;
constexpr std::array<std::uint8_t, 11> kBoldParameters = {0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
                                                          0x01, 0x01, 0x00, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kFiscalSign = {0x09, 0xFC, 0x09, 0xF2};
constexpr std::size_t kLongestBufferedLine = 55;

// The register's code page: А-п move down 0x40 and р-я move down 0x10, as code page 866 has
// them; every other byte stays.
std::uint8_t registerByte(char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= 0xC0 && byte <= 0xEF) return static_cast<std::uint8_t>(byte - 0x40);
    if (byte >= 0xF0) return static_cast<std::uint8_t>(byte - 0x10);
    return byte;
}

Bytes recoded(std::string_view line) {
    Bytes text;
    for (const char c : line)
        text.push_back(registerByte(c));
    return text;
}

Bytes doubleWidth(std::string_view line) {
    Bytes text;
    for (const char c : line) {
        if (c != ' ') text.push_back(0x09);
        text.push_back(registerByte(c));
    }
    return text;
}

// The frame's frame: what every line frame must be around its text.
void checkFrame(const Bytes &frame, std::uint8_t password, std::uint8_t command, const Bytes &body,
                const char *which) {
    check(frame.size() == body.size() + 6, which);
    check(frame[0] == 0x02 && frame[1] == 0x00, "a frame opens with STX and 0x00");
    check(frame[2] == password, "the third byte is the password");
    check(frame[3] == command, "the fourth byte is the command");
    check(std::equal(body.begin(), body.end(), frame.begin() + 4), which);
    check(frame[frame.size() - 2] == 0x03, "ETX stands before the checksum");
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i + 1 < frame.size(); ++i)
        sum ^= frame[i];
    check(frame.back() == sum, "the checksum is the XOR from the password through ETX");
}

void checkFiscalSignLine(std::string_view line, std::uint8_t password, PrintBuffer &buffer) {
    // Whatever an earlier line left there must not leak into this one.
    buffer.fill(0xA5);
    const Bytes frame = buildFiscalSignLineFrame(line, password, buffer);
    Bytes body = recoded(line);
    if (body.size() > 11) std::copy(kFiscalSign.begin(), kFiscalSign.end(), body.begin() + 7);
    checkFrame(frame, password, kLineCommand, body,
               "the fiscal-memory-sign frame carries the line, the sign over characters 8 to 11");
    if (line.size() <= kLongestBufferedLine) {
        check(std::equal(frame.begin(), frame.end(), buffer.begin()),
              "PrintBuffer holds the frame it sent");
        check(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(frame.size()), buffer.end(),
                          [](std::uint8_t b) { return b == 0; }),
              "PrintBuffer is zero behind the frame");
    }
}

void checkMarkup(std::string_view line, std::uint8_t password, PrintBuffer &buffer) {
    const MarkedLine marked = markupLine(line);
    const char first = line.empty() ? '\0' : line.front();
    Bytes expected;
    if (first == '!') {
        check(marked.style == LineStyle::Bold && marked.text == line.substr(1), "'!' is bold");
        expected = buildBoldLineFrame(marked.text, password);
    } else if (first == '?') {
        check(marked.style == LineStyle::Double && marked.text == line.substr(1), "'?' is double");
        expected = buildDoubleLineFrame(marked.text, password);
    } else if (first == '^') {
        check(marked.style == LineStyle::FiscalSign && marked.text == line,
              "'^' is the fiscal-memory sign, whole");
        expected = buildFiscalSignLineFrame(marked.text, password, buffer);
    } else {
        check(marked.style == LineStyle::Plain && marked.text == line, "the rest is plain");
        expected = buildPlainLineFrame(marked.text, password);
    }
    check(buildLineFrame(marked, password, buffer) == expected, "the style's own frame");
}

} // namespace
} // namespace tarvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tarvel;
    using namespace tarvel::fuzz;
    if (size == 0) return 0;
    const std::uint8_t password = data[0];
    // Straight from the fuzzer's buffer, which is sized exactly: a read past it is caught.
    const std::string_view line(reinterpret_cast<const char *>(data + 1), size - 1);
    // On the heap on its own, so that a write past its 70 bytes is caught too.
    const auto buffer = std::make_unique<PrintBuffer>();

    checkFrame(buildPlainLineFrame(line, password), password, kLineCommand, recoded(line),
               "the plain frame carries the line recoded");
    checkFrame(buildDoubleLineFrame(line, password), password, kLineCommand, doubleWidth(line),
               "the double frame carries each non-blank after 0x09");
    Bytes bold(kBoldParameters.begin(), kBoldParameters.end());
    const Bytes boldText = doubleWidth(line);
    bold.insert(bold.end(), boldText.begin(), boldText.end());
    checkFrame(buildBoldLineFrame(line, password), password, kBoldCommand, bold,
               "the bold frame carries its parameters, then the double-width line");
    checkFiscalSignLine(line, password, *buffer);
    checkMarkup(line, password, *buffer);
    return 0;
}
