// Decoding of the status reply.
#include "queries/status_decoding.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace tarvel {

namespace {

// The reply must reach the shift count, the last field read (frame bytes 21 and 22).
constexpr std::size_t kMinLength = 46;

// Frame byte k stands at characters 2k and 2k+1 (counting from 0).
std::string_view frameByte(std::string_view replyHex, std::size_t k) {
    return replyHex.substr(2 * k, 2);
}

std::string_view frameBytes(std::string_view replyHex, std::size_t first, std::size_t count) {
    return replyHex.substr(2 * first, 2 * count);
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kModels{{
    {"0E", "ТАРВЕЛ-А1"},
    {"0F", "ТАРВЕЛ-А2"},
    {"18", "ТАРВЕЛ-Б1 Печать чеков"},
    {"1B", "ТАРВЕЛ-Б2"},
}};

std::string concat(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
        text += part;
    return text;
}

} // namespace

std::optional<StatusFields> statusFields(std::string_view replyHex) {
    if (replyHex.size() < kMinLength) return std::nullopt;
    // The register sends the date as year, month, day; the operator reads it day first.
    return StatusFields{
        .date = concat(
            {frameByte(replyHex, 6), ".", frameByte(replyHex, 5), ".", frameByte(replyHex, 4)}),
        .time = concat({frameByte(replyHex, 7), "-", frameByte(replyHex, 8)}),
        .serial = std::string(frameBytes(replyHex, 11, 4)),
        .modelCode = std::string(frameByte(replyHex, 15)),
        .mode = std::string(frameByte(replyHex, 18)),
        .shifts = std::string(frameBytes(replyHex, 21, 2)),
    };
}

StatusReport decodeStatus(std::string_view replyHex) {
    StatusReport report;
    const std::optional<StatusFields> fields = statusFields(replyHex);
    if (!fields) {
        report.memoLines = {"Нет данных от ФР"};
        return report;
    }
    report.memoLines = {
        "Режим ФР -" + fields->mode,
        "Дата  " + fields->date,
        "Время  " + fields->time,
        "Зав.номер  " + fields->serial,
        "Количество смен -  " + fields->shifts,
    };
    for (const auto &[code, caption] : kModels) {
        if (fields->modelCode == code) {
            report.caption = std::string(caption);
            break;
        }
    }
    return report;
}

} // namespace tarvel
