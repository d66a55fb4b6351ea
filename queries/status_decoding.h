// Decoding of the reply to the status command into typed fields, and the texts the status memo
// and the window caption show for them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/hex_text.h"

namespace tarvel {

// A number the register writes two decimal digits to a byte, kept as the bytes it sent: a
// register that puts a hexadecimal letter into one still has its digits shown as they came.
template <std::size_t N> struct BcdNumber {
    std::array<std::uint8_t, N> bytes{};

    // "0042"; a letter as it came, "00FF".
    std::string digits() const {
        std::string text;
        for (const std::uint8_t byte : bytes)
            text += byteToHex(byte);
        return text;
    }
    // 42; nullopt when any digit is a letter.
    std::optional<std::uint32_t> value() const {
        std::uint32_t number = 0;
        for (const std::uint8_t byte : bytes) {
            const unsigned high = byte >> 4, low = byte & 0x0F;
            if (high > 9 || low > 9) return std::nullopt;
            number = number * 100 + high * 10 + low;
        }
        return number;
    }
};

// The register's clock as numbers; the year in full (2024).
struct RegisterClock {
    int year = 0;
    int month = 0;
    int day = 0;
    int hours = 0;
    int minutes = 0;
};

struct StatusFields {
    std::uint8_t mode = 0;
    BcdNumber<1> year; // two digits, of the 2000s
    BcdNumber<1> month;
    BcdNumber<1> day;
    BcdNumber<1> hours;
    BcdNumber<1> minutes;
    BcdNumber<4> serial; // eight digits
    std::uint8_t modelCode = 0;
    BcdNumber<2> shifts; // four digits

    // nullopt unless every digit is decimal, the day 1-31, the month 1-12, the hours 0-23 and
    // the minutes 0-59.
    std::optional<RegisterClock> clock() const;
};

// Reads the fields from the reply text (two digits per frame byte, STX first); nullopt for a
// reply too short to hold the shift count, the last field read, or one whose fields are not
// written in the reader's upper-case digits.
std::optional<StatusFields> decodeStatus(std::string_view replyHex);

// The model's name for the caption (UTF-8); nullopt for a model code the tool does not know.
std::optional<std::string> modelName(std::uint8_t modelCode);

// The status memo's lines (UTF-8): five lines for the fields, the single line
// "Нет данных от ФР" for a reply that had none.
std::vector<std::string> statusMemoLines(const std::optional<StatusFields> &fields);

} // namespace tarvel
