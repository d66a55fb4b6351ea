// How far a print job got, as both front ends tell it: the lines the register took, the line
// that failed and why, and the one sentence that says so when the job did not print everything.
#pragma once

#include <optional>
#include <string>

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
    // "Печать остановлена. Напечатано строк: 2 из 20; ответ на строку 2 не дочитан.",
    // "Печать прервана: нет ответа от ФР. Напечатано строк: 4 из 20.", or, for lines passed over
    // inside a job that printed its last line, "Напечатано строк: 19 из 20; не напечатана строка
    // 3 (ФР занят)."; empty when every line was printed.
    std::string text;
};

// `total`: the lines the job was given (a stopped job tried fewer).
PrintJobSummary summarizePrintJob(const PrintJobResult &job, int total);

// Why the register did not take a line, in words that follow "Печать прервана: ".
std::string lineFailureReason(const PrintedLine &line);

} // namespace tarvel
