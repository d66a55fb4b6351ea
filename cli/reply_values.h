// The exchanges' replies as plain values: result codes and the register's fields as numbers,
// its clock as ISO 8601 text. Everything is taken from the values the exchanges decoded; none
// of it is read back out of a text meant for the operator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/run_result.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"

namespace tarvel::cli {

// The status query's reply with its fields decoded.
StatusValues statusValues(const ShortCommandResult &result);
ModeValues modeValues(const ShortCommandResult &result);
ReplyValues printedLineValues(const PrintedLine &line);

// "2024-12-31T23:59:00", the register's clock with no zone.
std::string isoDateTime(const RegisterClock &clock);

// The result text as the terminal gives it: a wrong password's advice names the option that
// sets it here instead of the window's settings tab. "Нет ответа от ФР-Ошибка" for no code.
std::string terminalResultText(std::optional<std::uint8_t> resultCode);

// What a reply says about the run: success, another result code, silence or a cut-off reply.
// `answerIsEnough`: the mode query, where any answer counts.
Cause replyCause(const ReplyValues &reply, bool answerIsEnough = false);

} // namespace tarvel::cli
