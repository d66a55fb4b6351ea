// Fuzzes what the window makes of a reply: the result-code report, the status fields with
// their lines and caption, the mode code and its line. None may read past the reply text, and every
// text the operator reads must be UTF-8.
//
// Input: an even first byte makes the rest into a well-formed reply text, two upper-case digits
// per byte, as the reply reader leaves it; an odd one hands the rest over as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "link/hex_text.h"
#include "link/result_codes.h"
#include "queries/mode_decoding.h"
#include "queries/status_decoding.h"

namespace tarvel::fuzz {
namespace {

// The status lines need the shift count, frame bytes 21 and 22.
constexpr std::size_t kShortestStatus = 46;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void checkResultCode(std::string_view replyHex, bool textIsUtf8) {
    const std::string report = resultCodeReport(replyHex);
    if (textIsUtf8) check(isValidUtf8(report), "the result-code report is UTF-8");
    if (replyHex.size() < 6) {
        check(report == "Нет ответа от ФР-Ошибка", "a short reply reports no answer");
    } else {
        check(report.starts_with(std::string(replyHex.substr(4, 2)) + "-"),
              "the report starts with frame byte 2 and a hyphen");
    }
}

void checkMode(std::string_view replyHex, bool textIsUtf8) {
    const std::string code = modeCode(replyHex);
    const std::string line = modeLine(replyHex);
    check(code.empty() || code.size() == 2, "the mode code is two digits or none");
    if (replyHex.size() >= 6 && replyHex.substr(4, 2) != "10")
        check(code == replyHex.substr(4, 2), "the mode code is frame byte 2 unless that is DLE");
    if (!code.empty() && replyHex.substr(4, 2) == "10")
        check(code == replyHex.substr(6, 2), "after a DLE the mode code is frame byte 3");
    if (replyHex.size() < 6) check(code.empty(), "a short reply has no mode code");
    check(line.empty() || !code.empty(), "no mode line without a mode code");
    if (textIsUtf8) check(isValidUtf8(line), "the mode line is UTF-8");
}

void checkStatus(std::string_view replyHex, bool wellFormed) {
    const std::optional<StatusFields> fields = decodeStatus(replyHex);
    const std::vector<std::string> lines = statusMemoLines(fields);
    if (replyHex.size() < kShortestStatus) check(!fields, "a short status reply has no fields");
    if (wellFormed && replyHex.size() >= kShortestStatus)
        check(fields.has_value(), "a reply the reader wrote that reaches the shift count decodes");
    if (!fields) {
        check(lines.size() == 1 && lines[0] == "Нет данных от ФР",
              "a status reply without fields says there is no data");
        return;
    }
    check(lines.size() == 5, "a status reply gives five lines");
    for (const std::string &line : lines)
        check(isValidUtf8(line), "the status lines are UTF-8");
    const std::optional<std::string> caption = modelName(fields->modelCode);
    if (caption) check(!caption->empty() && isValidUtf8(*caption), "a model caption is UTF-8");
    if (const std::optional<RegisterClock> clock = fields->clock()) {
        check(clock->month >= 1 && clock->month <= 12 && clock->day >= 1 && clock->day <= 31 &&
                  clock->hours <= 23 && clock->minutes <= 59,
              "the register's clock is a time of day on a date");
    }
}

} // namespace
} // namespace tarvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tarvel::fuzz;
    if (size == 0) return 0;
    std::string replyHex;
    if (data[0] % 2 == 0) {
        for (std::size_t i = 1; i < size; ++i)
            replyHex += tarvel::byteToHex(data[i]);
    } else {
        replyHex.assign(reinterpret_cast<const char *>(data + 1), size - 1);
    }
    // A reply text of ASCII digits must come out as UTF-8; raw bytes are only run for safety.
    const bool textIsUtf8 = isAscii(replyHex);
    // An exactly sized copy on the heap, so that a read one past its end is caught.
    const std::vector<char> copy(replyHex.begin(), replyHex.end());
    const std::string_view exact(copy.data(), copy.size());
    checkResultCode(exact, textIsUtf8);
    checkMode(exact, textIsUtf8);
    checkStatus(exact, data[0] % 2 == 0);
    return 0;
}
