// The account of a print job: the lines the register took count as printed, the first it did
// not take is named with why, and one sentence says how far a job got that did not print all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchanges/print_job_summary.h"
#include "support/case_names.h"

namespace tarvel {
namespace {

// One line as it went: 'p' printed with a whole reply, 'c' taken but its reply cut, 'l' taken
// but no reply came at all, 'b' busy, 's' silent probe, 'n' ready but the frame neither taken
// nor answered, 'r' the frame refused with NAK.
PrintedLine lineOf(char how) {
    PrintedLine line;
    line.probe = how == 'b'   ? ProbeAnswer::Busy
                 : how == 's' ? ProbeAnswer::None
                              : ProbeAnswer::Ready;
    line.probeAnswer = probeAnswerText(line.probe);
    line.sent = how == 'p' || how == 'c' || how == 'l' || how == 'n' || how == 'r';
    line.acknowledged = how == 'p' || how == 'c' || how == 'l';
    line.complete = how == 'p';
    line.refused = how == 'r';
    line.replyHex = how == 'p' ? "02410003" : how == 'c' ? "0241" : "";
    return line;
}

struct SummaryCase {
    const char *name;
    const char *lines; // as lineOf reads them, one letter a line tried
    bool stopped;
    int total;
    int printed;
    int failedLine; // 0: none
    std::string text;
};

const SummaryCase kSummaries[] = {
    {"AllPrinted", "ppp", false, 3, 3, 0, ""},
    {"StoppedAfterALinePassedOver", "pbpn", true, 20, 2, 2,
     "Печать остановлена. Напечатано строк: 2 из 20."},
    {"LastReplyCutButJobDone", "ppc", false, 3, 3, 0, ""},
    {"StoppedAfterALine", "pp", true, 20, 2, 0, "Печать остановлена. Напечатано строк: 2 из 20."},
    {"SecondStopCutTheReply", "pc", true, 20, 2, 0,
     "Печать остановлена. Напечатано строк: 2 из 20; ответ на строку 2 не дочитан."},
    {"StoppedBeforeTheFirstWasTaken", "n", true, 20, 0, 0,
     "Печать остановлена. Напечатано строк: 0 из 20."},
    {"RegisterFellSilent", "ppssss", false, 6, 2, 3,
     "Печать прервана: нет ответа от ФР. Напечатано строк: 2 из 6."},
    {"FellSilentInTheReply", "pcss", false, 4, 2, 3,
     "Печать прервана: нет ответа от ФР. Напечатано строк: 2 из 4; ответ на строку 2 не дочитан."},
    {"BusyToTheEnd", "pbb", false, 3, 1, 2, "Печать прервана: ФР занят. Напечатано строк: 1 из 3."},
    {"FrameNeitherTakenNorAnswered", "pn", false, 2, 1, 2,
     "Печать прервана: нет ответа от ФР. Напечатано строк: 1 из 2."},
    {"FrameRefused", "pr", false, 2, 1, 2,
     "Печать прервана: ФР отказал в приёме строки (NAK). Напечатано строк: 1 из 2."},
    // Taken, but its reply never came: not known to be printed, and said so, also when the
    // register answered again from the next line on.
    {"ReplyLostThenPrintedOn", "pplp", false, 4, 3, 0,
     "Напечатано строк: 3 из 4; ответ на строку 3 не получен."},
    {"TwoRepliesLost", "lpl", false, 3, 1, 0,
     "Напечатано строк: 1 из 3; ответы на строки 1, 3 не получены."},
    {"ReplyLostThenSilent", "plss", false, 4, 1, 3,
     "Печать прервана: нет ответа от ФР. Напечатано строк: 1 из 4; ответ на строку 2 не получен."},
    {"StopCutTheLastReplyBeforeItBegan", "pl", true, 20, 2, 0,
     "Печать остановлена. Напечатано строк: 2 из 20; ответ на строку 2 не дочитан."},
    {"OneLinePassedOver", "pbp", false, 3, 2, 2,
     "Напечатано строк: 2 из 3; не напечатана строка 2 (ФР занят)."},
    {"TwoLinesPassedOver", "psppbp", false, 6, 4, 2,
     "Напечатано строк: 4 из 6; не напечатаны строки 2, 5 (нет ответа от ФР)."},
};

class PrintJobSummaries : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(PrintJobSummaries, CountWhatTheRegisterTook) {
    const SummaryCase &c = GetParam();
    PrintJobResult job;
    for (const char *how = c.lines; *how; ++how)
        job.lines.push_back(lineOf(*how));
    job.stopped = c.stopped;
    const PrintJobSummary summary = summarizePrintJob(job, c.total);
    EXPECT_EQ(summary.printed, c.printed);
    EXPECT_EQ(summary.total, c.total);
    EXPECT_EQ(summary.failedLine.value_or(0), c.failedLine);
    EXPECT_EQ(summary.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Jobs, PrintJobSummaries, ::testing::ValuesIn(kSummaries),
                         tarvel::testing::CaseName{});

} // namespace
} // namespace tarvel
