// The print job.
#include "exchanges/print_job.h"

#include "exchanges/exchange_steps.h"
#include "link/command_frame.h"
#include "link/reply_reader.h"
#include "link/result_codes.h"

namespace tarvel {

// Marks up the lines one for one and in order, so the index given to `onLine` fits the caller's
// own strings as well.
PrintJobResult runPrintJob(SerialPort &port, const std::vector<std::string> &lines,
                           std::uint8_t password, const ExchangeContext &context,
                           const std::function<void(int, const PrintedLine &)> &onLine) {
    std::vector<MarkedLine> marked;
    marked.reserve(lines.size());
    for (const std::string &line : lines)
        marked.push_back(markupLine(line));
    return runPrintJob(port, marked, password, context, onLine);
}

PrintJobResult runPrintJob(SerialPort &port, const std::vector<MarkedLine> &lines,
                           std::uint8_t password, const ExchangeContext &context,
                           const std::function<void(int, const PrintedLine &)> &onLine) {
    PrintJobResult result;
    result.refused = findUnprintable(lines);
    if (result.refused) return result;
    GuardedPort guarded(port, context);
    PrintBuffer buffer{};
    const int total = static_cast<int>(lines.size());
    for (int i = 0; i < total; ++i) {
        if (guarded.stopped() || (context.stopAfterLine && context.stopAfterLine->load())) {
            result.stopped = true;
            break;
        }
        context.report({.kind = ExchangeProgress::Kind::PrintLine, .step = i + 1, .total = total});
        const MarkedLine &marked = lines[static_cast<std::size_t>(i)];
        PrintedLine printed;
        printed.probe = probeRegister(guarded);
        printed.probeAnswer = probeAnswerText(printed.probe);
        // A line the register is not ready for is passed over without a word.
        if (printed.probe == ProbeAnswer::Ready &&
            guarded.sendFrame(buildLineFrame(marked, password, buffer))) {
            ReplyFrame reply = readReplyFrame(guarded);
            printed.replyHex = std::move(reply.hex);
            printed.complete = reply.complete;
            printed.acknowledged = reply.acknowledged;
            printed.refused = reply.refused;
            // Read from `printed.replyHex`, because the reply's own text has been moved out by
            // now.
            printed.resultCode = resultCodeByte(printed.replyHex);
            printed.resultReport = resultCodeText(printed.resultCode);
            printed.sent = true;
        }
        // Passed-over and cut lines are stored too, so entry i is always line i + 1;
        // summarizePrintJob counts on this, and takes the last entry of a stopped job for the cut
        // line.
        result.lines.push_back(printed);
        // The reference holds during the call; the next push_back may move the entries, so a
        // callback that needs the line later must copy it.
        if (onLine) onLine(i, result.lines.back());
    }
    // A stop during the last line never reaches the test at the top of the loop, so it is picked
    // up here.
    if (guarded.stopped()) result.stopped = true;
    return result;
}

} // namespace tarvel
