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

StatusReport decodeStatus(std::string_view replyHex) {
    StatusReport report;
    if (replyHex.size() < kMinLength) {
        report.memoLines = {"Нет данных от ФР"};
        return report;
    }

    // The register sends the date as year, month, day; the operator reads it day first.
    const std::string date =
        concat({frameByte(replyHex, 6), ".", frameByte(replyHex, 5), ".", frameByte(replyHex, 4)});
    const std::string time = concat({frameByte(replyHex, 7), "-", frameByte(replyHex, 8)});

    report.memoLines = {
        concat({"Режим ФР -", frameByte(replyHex, 18)}),
        concat({"Дата  ", date}),
        concat({"Время  ", time}),
        concat({"Зав.номер  ", frameBytes(replyHex, 11, 4)}),
        concat({"Количество смен -  ", frameBytes(replyHex, 21, 2)}),
    };

    const std::string_view model = frameByte(replyHex, 15);
    for (const auto &[code, caption] : kModels) {
        if (model == code) {
            report.caption = std::string(caption);
            break;
        }
    }
    return report;
}

} // namespace tarvel
