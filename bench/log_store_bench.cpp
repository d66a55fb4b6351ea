// What a full exchange log costs in memory: the window's store filled with the lines of print
// jobs (a probe, a line frame, the handshake and the reply each) until it holds its 100 000,
// measured as the heap's growth, beside the same lines kept as plain pairs of strings.
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "exchanges/log/exchange_formatter.h"
#include "exchanges/log/log_line_store.h"
#include "figure_table.h"
#include "link/control_bytes.h"
#include "printing/cp1251.h"
#include "printing/line_markup.h"
#include "printing/sample_receipt.h"
#include "printing/utf8_text.h"

namespace {

using namespace tarvel::ctl;
using tarvel::PortEvent;

// Compared with the heap's growth, not the store's own count; over 100 000 lines it allows 20 MB.
constexpr double kGoalBytesPerLine = 200;

std::size_t heapInUse() {
    // The allocator's count of bytes in use, with its headers and rounding, which a sum of string
    // sizes would miss. Only differences between two readings are meaningful here.
    return mallinfo2().uordblks;
}

std::vector<std::string> sampleLines() {
    std::vector<std::string> lines;
    std::string_view rest = tarvel::kInitialSampleText;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string line = tarvel::unicodeToCp1251(tarvel::utf8ToUtf16(rest.substr(0, end)));
        // Blank lines are dropped, so the numbers and totals in the headings count only the lines
        // kept here.
        if (!line.empty()) lines.push_back(line);
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// The events of one printed line, as the recording port sees them.
std::vector<PortEvent> printedLineEvents(const std::string &line, int number, int total) {
    std::vector<PortEvent> events;
    // The defaults suit single control bytes: position and frame length stay 0 unless the byte
    // belongs to the line frame.
    auto add = [&](PortEvent::Kind kind, std::uint8_t byte = 0, std::size_t position = 0,
                   std::size_t length = 0) {
        PortEvent event;
        event.kind = kind;
        event.byte = byte;
        event.position = position;
        event.frameLength = length;
        events.push_back(event);
    };
    // Built by hand because add() fills in no text or detail. The fixed time keeps the generated
    // log the same from run to run.
    PortEvent heading;
    heading.kind = PortEvent::Kind::Heading;
    heading.text = "Печать: строка " + std::to_string(number) + " из " + std::to_string(total);
    heading.detail = "04:36:31.120";
    events.push_back(heading);
    add(PortEvent::Kind::Sent, ENQ);
    add(PortEvent::Kind::Received, ACK);
    tarvel::PrintBuffer buffer{};
    const std::vector<std::uint8_t> frame =
        tarvel::buildLineFrame(tarvel::markupLine(line), 0x30, buffer);
    // Each byte carries its index and the frame's full length, so the formatter can place it
    // within the frame.
    for (std::size_t i = 0; i < frame.size(); ++i)
        add(PortEvent::Kind::Sent, frame[i], i, frame.size());
    add(PortEvent::Kind::Received, ACK);
    add(PortEvent::Kind::Sent, EOT);
    add(PortEvent::Kind::Received, ENQ);
    add(PortEvent::Kind::Sent, ACK);
    for (const std::uint8_t byte :
         {STX, std::uint8_t{0x4C}, std::uint8_t{0x00}, ETX, std::uint8_t{0x4F}})
        add(PortEvent::Kind::Received, byte);
    add(PortEvent::Kind::Sent, ACK);
    add(PortEvent::Kind::Received, EOT);
    return events;
}

std::vector<tarvel::LogLine> logLines(std::size_t count) {
    const std::vector<std::string> receipt = sampleLines();
    std::vector<tarvel::LogLine> lines;
    tarvel::ExchangeFormatter formatter([&](tarvel::LogLine line) {
        // The last printed line is fed to the end even when the count is reached halfway, so
        // surplus lines are discarded here and exactly `count` remain.
        if (lines.size() < count) lines.push_back(std::move(line));
    });
    for (int i = 0; lines.size() < count; ++i) {
        const std::size_t index = static_cast<std::size_t>(i) % receipt.size();
        for (const PortEvent &event : printedLineEvents(receipt[index], static_cast<int>(index) + 1,
                                                        static_cast<int>(receipt.size())))
            formatter.add(event);
    }
    return lines;
}

} // namespace

int main() {
    using tarvel::bench::FigureTable;
    // Made before the first heap reading, so the source lines' own memory is in both readings and
    // cancels out.
    const std::vector<tarvel::LogLine> lines = logLines(tarvel::kLogLinesKept);
    std::size_t textBytes = 0;
    for (const tarvel::LogLine &line : lines)
        textBytes += line.text.size();
    const double count = static_cast<double>(lines.size());

    const std::size_t beforeStore = heapInUse();
    double storeBytes = 0, heldBytes = 0;
    {
        tarvel::LogLineStore store;
        for (const tarvel::LogLine &line : lines)
            store.write(line);
        // Read while the store is still alive; after the closing brace its memory would be gone
        // from the count.
        storeBytes = static_cast<double>(heapInUse() - beforeStore);
        heldBytes = static_cast<double>(store.bytesHeld());
    }
    // A new baseline, taken once the store has been destroyed, so its memory is not charged to the
    // pairs.
    const std::size_t beforePairs = heapInUse();
    double pairBytes = 0;
    {
        // Copies every line, so each pair pays for its own strings and shares nothing with
        // `lines`.
        std::deque<tarvel::LogLine> pairs(lines.begin(), lines.end());
        pairBytes = static_cast<double>(heapInUse() - beforePairs);
    }

    std::printf("log store: %zu lines of print jobs, %.1f bytes of masked text a line\n",
                lines.size(), static_cast<double>(textBytes) / count);
    std::printf("  store: %.1f bytes a line on the heap (%.1f by its own count)\n",
                storeBytes / count, heldBytes / count);
    std::printf("  both forms as two strings a line: %.1f bytes a line\n", pairBytes / count);

    FigureTable table;
    char measured[96], comparison[96], goal[32];
    // Megabytes are millions of bytes: 150 bytes a line over 100 000 lines shows as 15.0 MB.
    std::snprintf(measured, sizeof measured, "%.0f bytes (%.1f MB for %zu lines)",
                  storeBytes / count, storeBytes / 1e6, lines.size());
    std::snprintf(comparison, sizeof comparison, "%.0f bytes a line (%.1f MB)", pairBytes / count,
                  pairBytes / 1e6);
    std::snprintf(goal, sizeof goal, "<= %.0f bytes", kGoalBytesPerLine);
    // The verdict uses the unrounded figure, so 200.3 bytes prints as 200 and still misses the
    // goal.
    table.row("Exchange log, full store: memory a line (print-job lines)", measured, goal,
              storeBytes / count <= kGoalBytesPerLine);
    // No verdict is passed, so the row's last column stays empty.
    table.row("  both forms of each line as two strings (comparison only)", comparison, "");
    table.note("Log store: the heap's growth while the window's store fills with 100 000 lines "
               "of print jobs, the masked text of each kept once in large blocks with the shown "
               "form's changed characters beside it.");
    // The table prints or appends its rows in its destructor, on the way out. A missed goal shows
    // only there; the exit code stays 0.
    return 0;
}
