// The account of a print job.
#include "exchanges/print_job_summary.h"

namespace tarvel {

std::string lineFailureReason(const PrintedLine &line) {
    switch (line.probe) {
    case ProbeAnswer::None:
        return "нет ответа от ФР";
    case ProbeAnswer::Busy:
        return "ФР занят";
    case ProbeAnswer::Ready:
        // Ready for it, yet the frame was neither acknowledged nor answered.
        return line.sent ? "ФР не принял строку" : "нет ответа от ФР";
    }
    return "ФР не готов (ответ " + line.probeAnswer + ")";
}

PrintJobSummary summarizePrintJob(const PrintJobResult &job, int total) {
    PrintJobSummary summary;
    summary.total = total;
    const int tried = static_cast<int>(job.lines.size());
    std::string passedOver;
    int passedOverCount = 0;
    for (int i = 0; i < tried; ++i) {
        const PrintedLine &line = job.lines[static_cast<std::size_t>(i)];
        if (line.acknowledged) {
            ++summary.printed;
            summary.replyCutLine.reset();
            if (!line.complete) summary.replyCutLine = i + 1;
            continue;
        }
        // The line a stop cut short was not refused by the register.
        if (job.stopped && i == tried - 1) break;
        if (!summary.failedLine) {
            summary.failedLine = i + 1;
            summary.reason = lineFailureReason(line);
        }
        passedOver += (passedOverCount++ ? ", " : "") + std::to_string(i + 1);
    }
    // A cut reply is worth a word only where the job ended: after its last line taken.
    const bool lastTaken = tried > 0 && job.lines.back().acknowledged;
    const bool endedEarly = job.stopped || (tried > 0 && !lastTaken);
    if (!endedEarly) summary.replyCutLine.reset();
    if (!job.stopped && !summary.failedLine) return summary;

    const std::string count =
        "Напечатано строк: " + std::to_string(summary.printed) + " из " + std::to_string(total);
    const std::string cut =
        summary.replyCutLine
            ? "; ответ на строку " + std::to_string(*summary.replyCutLine) + " не дочитан"
            : std::string();
    if (job.stopped)
        summary.text = "Печать остановлена. " + count + cut + ".";
    else if (!lastTaken)
        summary.text = "Печать прервана: " + summary.reason + ". " + count + cut + ".";
    else
        summary.text =
            count + (passedOverCount == 1 ? "; не напечатана строка " : "; не напечатаны строки ") +
            passedOver + " (" + summary.reason + ").";
    return summary;
}

} // namespace tarvel
