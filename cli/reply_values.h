// The exchanges' replies as plain values: result codes and the register's fields as numbers,
// its clock as ISO 8601 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/run_result.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"

namespace tarvel::cli {

// The status query's reply with its fields decoded.
StatusValues statusValues(const ShortCommandResult &result);
ModeValues modeValues(const ShortCommandResult &result);
ReplyValues printedLineValues(const PrintedLine &line);

// "dd.mm.yy" and "hh-mm" as the register keeps them to "20yy-mm-ddThh:mm:00"; nullopt when
// they are not a date and time.
std::optional<std::string> isoDateTime(std::string_view date, std::string_view time);
// Digits written in binary-coded decimal ("0042") as the number they show; nullopt when any
// digit is a hexadecimal letter.
std::optional<int> decimalDigits(std::string_view digits);

// A result text as the terminal gives it: the window's advice to change its settings tab is
// replaced by the option that sets the same value here.
std::string terminalResultText(const std::string &windowText);

// What a reply says about the run: success, another result code, silence or a cut-off reply.
// `answerIsEnough`: the mode query, where any answer counts.
Cause replyCause(const ReplyValues &reply, bool answerIsEnough = false);

} // namespace tarvel::cli
