// Frames of the four line print commands, recoded into the register's code page.
#include "printing/line_frames.h"

#include <algorithm>

#include "link/control_bytes.h"
#include "printing/line_frame_layout.h"
#include "printing/register_code_page.h"

namespace tarvel {

namespace {

// ETX at 4+n must lie inside the checksum range 2..59 of PrintBuffer.
constexpr std::size_t kPrintBufferLongestLine = 55;

std::vector<std::uint8_t> openFrame(std::uint8_t password, std::uint8_t command,
                                    std::size_t textBytes) {
    std::vector<std::uint8_t> frame;
    frame.reserve(kLineTextPosition + kBoldParameters.size() + textBytes + 2);
    frame.insert(frame.end(), {ctl::STX, 0x00, password, command});
    return frame;
}

void closeFrame(std::vector<std::uint8_t> &frame) {
    frame.push_back(ctl::ETX);
    std::uint8_t checksum = 0;
    for (std::size_t i = kChecksumFrom; i < frame.size(); ++i)
        checksum ^= frame[i];
    frame.push_back(checksum);
}

void appendRecoded(std::vector<std::uint8_t> &frame, std::string_view line) {
    for (const char c : line)
        frame.push_back(kodirowka3(static_cast<std::uint8_t>(c)));
}

// Blanks go out alone: a double-width blank would only widen the gap.
void appendDoubleWidth(std::vector<std::uint8_t> &frame, std::string_view line) {
    for (const char c : line) {
        if (c != ' ') frame.push_back(kDoubleWidth);
        frame.push_back(kodirowka3(static_cast<std::uint8_t>(c)));
    }
}

std::vector<std::uint8_t> buildLongFiscalSignLineFrame(std::string_view line,
                                                       std::uint8_t password) {
    std::vector<std::uint8_t> frame = openFrame(password, kLineCommand, line.size());
    appendRecoded(frame, line);
    std::copy(kFiscalSign.begin(), kFiscalSign.end(), frame.begin() + kFiscalSignPosition);
    closeFrame(frame);
    return frame;
}

} // namespace

std::vector<std::uint8_t> buildPlainLineFrame(std::string_view line, std::uint8_t password) {
    std::vector<std::uint8_t> frame = openFrame(password, kLineCommand, line.size());
    appendRecoded(frame, line);
    closeFrame(frame);
    return frame;
}

std::vector<std::uint8_t> buildDoubleLineFrame(std::string_view line, std::uint8_t password) {
    std::vector<std::uint8_t> frame = openFrame(password, kLineCommand, 2 * line.size());
    appendDoubleWidth(frame, line);
    closeFrame(frame);
    return frame;
}

std::vector<std::uint8_t> buildBoldLineFrame(std::string_view line, std::uint8_t password) {
    std::vector<std::uint8_t> frame = openFrame(password, kBoldCommand, 2 * line.size());
    frame.insert(frame.end(), kBoldParameters.begin(), kBoldParameters.end());
    appendDoubleWidth(frame, line);
    closeFrame(frame);
    return frame;
}

std::vector<std::uint8_t> buildFiscalSignLineFrame(std::string_view line, std::uint8_t password,
                                                   PrintBuffer &buffer) {
    Obnul2(buffer);
    const std::size_t n = line.size();
    // A longer line does not fit PrintBuffer's checksum range, so it is framed in a vector of
    // its own with the checksum through ETX like every other frame; PrintBuffer stays cleared
    // rather than holding part of a frame that was not sent from it.
    if (n > kPrintBufferLongestLine) return buildLongFiscalSignLineFrame(line, password);

    buffer[0] = ctl::STX;
    buffer[1] = 0x00;
    buffer[2] = password;
    buffer[3] = kLineCommand;
    for (std::size_t k = 0; k < n; ++k)
        buffer[kLineTextPosition + k] = kodirowka3(static_cast<std::uint8_t>(line[k]));
    if (n > kFiscalSignAfterLength)
        std::copy(kFiscalSign.begin(), kFiscalSign.end(), buffer.begin() + kFiscalSignPosition);
    buffer[kLineTextPosition + n] = ctl::ETX;
    // Everything behind ETX is still zero, so the fixed range ends the sum at ETX.
    buffer[kLineTextPosition + n + 1] = Shet_ks_buff(buffer);
    return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n + 6)};
}

void Obnul2(PrintBuffer &buffer) {
    buffer.fill(0x00);
}

std::uint8_t Shet_ks_buff(const PrintBuffer &buffer) {
    std::uint8_t checksum = 0;
    for (std::size_t i = 2; i <= 59; ++i)
        checksum ^= buffer[i];
    return checksum;
}

} // namespace tarvel
