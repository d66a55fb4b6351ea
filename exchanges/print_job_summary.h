// How far a print job got, as both front ends tell it: the lines the register took, the line
// that failed and why, and the one sentence that says so when the job did not print everything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exchanges/print_job.h"

namespace tarvel {

struct PrintJobSummary {
    int printed = 0; // lines the register took
    int total = 0;   // lines of the receipt
    // The first line (from 1) the register did not take; none when it took every line tried.
    std::optional<int> failedLine;
    std::string reason; // why, in words: "нет ответа от ФР", "ФР занят"; empty when none failed
    // The last line taken, when the reply after it was broken off (by a stop or a failure).
    std::optional<int> replyCutLine;
    // Lines the register took (its ACK came) whose reply never began: whether they were
    // printed is not known, so they are not counted in `printed`.
    std::vector<int> lostReplies;
    // "Печать остановлена. Напечатано строк: 2 из 20; ответ на строку 2 не дочитан.",
    // "Печать прервана: нет ответа от ФР. Напечатано строк: 4 из 20.", or, for lines passed over
    // inside a job that printed its last line, "Напечатано строк: 19 из 20; не напечатана строка
    // 3 (ФР занят).", "Напечатано строк: 19 из 20; ответ на строку 7 не получен."; empty when
    // every line was printed.
    std::string text;
};

// `total`: the lines the job was given (a stopped job tried fewer).
PrintJobSummary summarizePrintJob(const PrintJobResult &job, int total);

// A line the register answered with NAK, as the window, the text mode and the JSON say it.
inline constexpr const char *kLineRefusedText = "ФР отказал в приёме строки (NAK)";

// Why the register did not take a line, in words that follow "Печать прервана: ".
std::string lineFailureReason(const PrintedLine &line);

// Whether line `index` of the job is counted as printed: the register took it and its reply
// began (or the operator's stop cut that reply short).
bool lineCountsAsPrinted(const PrintJobResult &job, std::size_t index);

} // namespace tarvel
