// Decoding of the status reply.
#include "queries/status_decoding.h"

#include <utility>

#include "link/command_frame.h"

namespace tarvel {

namespace {

constexpr std::array<std::pair<std::uint8_t, std::string_view>, 4> kModels{{
    {0x0E, "ТАРВЕЛ-А1"},
    {0x0F, "ТАРВЕЛ-А2"},
    {0x18, "ТАРВЕЛ-Б1 Печать чеков"},
    {0x1B, "ТАРВЕЛ-Б2"},
}};

// Reads `N` frame bytes from `first` on; false when one is missing or not two digits.
template <std::size_t N>
bool readBytes(std::string_view replyHex, std::size_t first, std::array<std::uint8_t, N> &out) {
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<std::uint8_t> byte = replyByteValue(replyHex, first + i);
        if (!byte) return false;
        out[i] = *byte;
    }
    return true;
}

bool readByte(std::string_view replyHex, std::size_t k, std::uint8_t &out) {
    const std::optional<std::uint8_t> byte = replyByteValue(replyHex, k);
    if (byte) out = *byte;
    return byte.has_value();
}

bool within(const std::optional<std::uint32_t> &value, std::uint32_t low, std::uint32_t high) {
    return value && *value >= low && *value <= high;
}

} // namespace

std::optional<RegisterClock> StatusFields::clock() const {
    const auto y = year.value(), m = month.value(), d = day.value();
    const auto h = hours.value(), min = minutes.value();
    if (!y || !within(m, 1, 12) || !within(d, 1, 31) || !within(h, 0, 23) || !within(min, 0, 59))
        return std::nullopt;
    return RegisterClock{.year = 2000 + static_cast<int>(*y),
                         .month = static_cast<int>(*m),
                         .day = static_cast<int>(*d),
                         .hours = static_cast<int>(*h),
                         .minutes = static_cast<int>(*min)};
}

std::optional<StatusFields> decodeStatus(std::string_view replyHex) {
    // The register sends the date as year, month, day (frame bytes 4 to 6), then hours and
    // minutes, the serial number in bytes 11 to 14, the model in 15, the mode in 18 and the
    // shift count in 21 and 22.
    StatusFields fields;
    const bool read =
        readBytes(replyHex, 4, fields.year.bytes) && readBytes(replyHex, 5, fields.month.bytes) &&
        readBytes(replyHex, 6, fields.day.bytes) && readBytes(replyHex, 7, fields.hours.bytes) &&
        readBytes(replyHex, 8, fields.minutes.bytes) &&
        readBytes(replyHex, 11, fields.serial.bytes) && readByte(replyHex, 15, fields.modelCode) &&
        readByte(replyHex, 18, fields.mode) && readBytes(replyHex, 21, fields.shifts.bytes);
    if (!read) return std::nullopt;
    return fields;
}

std::optional<std::string> modelName(std::uint8_t modelCode) {
    for (const auto &[code, name] : kModels) {
        if (modelCode == code) return std::string(name);
    }
    return std::nullopt;
}

std::vector<std::string> statusMemoLines(const std::optional<StatusFields> &fields) {
    if (!fields) return {"Нет данных от ФР"};
    // The operator reads the date day first.
    return {
        "Режим ФР -" + byteToHex(fields->mode),
        "Дата  " + fields->day.digits() + "." + fields->month.digits() + "." +
            fields->year.digits(),
        "Время  " + fields->hours.digits() + "-" + fields->minutes.digits(),
        "Зав.номер  " + fields->serial.digits(),
        "Количество смен -  " + fields->shifts.digits(),
    };
}

} // namespace tarvel
