// The account of a print job.
#include "exchanges/print_job_summary.h"

namespace tarvel {
namespace {

// "7" or "7, 9"; `one` and `several` are the words before them.
std::string lineList(const std::vector<int> &lines, const char *one, const char *several) {
    std::string text = lines.size() == 1 ? one : several;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? ", " : "") + std::to_string(lines[i]);
    return text;
}

} // namespace

std::string lineFailureReason(const PrintedLine &line) {
    switch (line.probe) {
    case ProbeAnswer::None:
        return "нет ответа от ФР";
    case ProbeAnswer::Busy:
        return "ФР занят";
    case ProbeAnswer::Ready:
        // Ready for it, yet the frame was refused, or neither acknowledged nor answered.
        return line.refused ? kLineRefusedText : "нет ответа от ФР";
    }
    return "ФР не готов (ответ " + line.probeAnswer + ")";
}

bool lineCountsAsPrinted(const PrintJobResult &job, std::size_t index) {
    const PrintedLine &line = job.lines[index];
    if (!line.acknowledged) return false;
    // Taken, but no reply at all came: whether it was printed is not known. The line a stop cut
    // short is the operator's doing, and counts as the register took it.
    const bool cutByStop = job.stopped && index + 1 == job.lines.size();
    return !line.replyHex.empty() || cutByStop;
}

PrintJobSummary summarizePrintJob(const PrintJobResult &job, int total) {
    PrintJobSummary summary;
    summary.total = total;
    const int tried = static_cast<int>(job.lines.size());
    std::vector<int> passedOver;
    for (int i = 0; i < tried; ++i) {
        const PrintedLine &line = job.lines[static_cast<std::size_t>(i)];
        if (lineCountsAsPrinted(job, static_cast<std::size_t>(i))) {
            ++summary.printed;
            summary.replyCutLine.reset();
            if (!line.complete) summary.replyCutLine = i + 1;
            continue;
        }
        if (line.acknowledged) {
            summary.lostReplies.push_back(i + 1);
            summary.replyCutLine.reset();
            continue;
        }
        // The line a stop cut short was not refused by the register.
        if (job.stopped && i == tried - 1) break;
        if (!summary.failedLine) {
            summary.failedLine = i + 1;
            summary.reason = lineFailureReason(line);
        }
        passedOver.push_back(i + 1);
    }
    // A cut reply is worth a word only where the job ended: after its last line taken.
    const bool lastTaken = tried > 0 && job.lines.back().acknowledged;
    const bool endedEarly = job.stopped || (tried > 0 && !lastTaken);
    if (!endedEarly) summary.replyCutLine.reset();
    if (!job.stopped && !summary.failedLine && summary.lostReplies.empty()) return summary;

    const std::string count =
        "Напечатано строк: " + std::to_string(summary.printed) + " из " + std::to_string(total);
    const std::string cut =
        summary.replyCutLine
            ? "; ответ на строку " + std::to_string(*summary.replyCutLine) + " не дочитан"
            : std::string();
    const std::string lost =
        summary.lostReplies.empty()
            ? std::string()
            : "; " + lineList(summary.lostReplies, "ответ на строку ", "ответы на строки ") +
                  (summary.lostReplies.size() == 1 ? " не получен" : " не получены");
    if (job.stopped)
        summary.text = "Печать остановлена. " + count + cut + lost + ".";
    else if (!lastTaken)
        summary.text = "Печать прервана: " + summary.reason + ". " + count + cut + lost + ".";
    else if (passedOver.empty())
        summary.text = count + lost + ".";
    else
        summary.text = count +
                       lineList(passedOver, "; не напечатана строка ", "; не напечатаны строки ") +
                       " (" + summary.reason + ")" + lost + ".";
    return summary;
}

} // namespace tarvel
