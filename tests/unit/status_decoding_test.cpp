// Decoding of the status reply into typed fields, and the memo lines and window caption made
// from them.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/hex_text.h"
#include "queries/status_decoding.h"

namespace tarvel {
namespace {

// A status reply of `length` frame bytes: the example register's fields in their places, and
// marker bytes (0xE0 + k) in the bytes the decoding must not read.
std::string statusReply(std::size_t length, std::uint8_t model = 0x1B) {
    std::vector<std::uint8_t> frame(length);
    for (std::size_t k = 0; k < length; ++k)
        frame[k] = static_cast<std::uint8_t>(0xE0 + k % 16);
    const std::pair<std::size_t, std::uint8_t> fields[] = {
        {0, 0x02},  {2, 0x00},   {4, 0x24},  {5, 0x12},  {6, 0x31},
        {7, 0x23},  {8, 0x59},   {11, 0x00}, {12, 0x01}, {13, 0x23},
        {14, 0x45}, {15, model}, {18, 0x01}, {21, 0x00}, {22, 0x42}};
    for (const auto &[k, value] : fields) {
        if (k < length) frame[k] = value;
    }
    std::string text;
    for (const std::uint8_t byte : frame)
        text += byteToHex(byte);
    return text;
}

const std::vector<std::string> kExampleLines = {"Режим ФР -01", "Дата  31.12.24", "Время  23-59",
                                                "Зав.номер  00012345", "Количество смен -  0042"};

// What the window shows for a reply: the memo's lines and the caption.
struct StatusReport {
    std::vector<std::string> memoLines;
    std::optional<std::string> caption;
};

StatusReport report(std::string_view reply) {
    const std::optional<StatusFields> fields = decodeStatus(reply);
    return {statusMemoLines(fields), fields ? modelName(fields->modelCode) : std::nullopt};
}

TEST(StatusDecoding, FullReplyGivesFiveLinesAndTheModel) {
    const std::string reply = statusReply(24);
    ASSERT_EQ(reply.size(), 48u);
    const StatusReport decoded = report(reply);
    EXPECT_EQ(decoded.memoLines, kExampleLines);
    EXPECT_EQ(decoded.caption, std::optional<std::string>("ТАРВЕЛ-Б2"));
}

TEST(StatusDecoding, FieldsAreNumbers) {
    const std::optional<StatusFields> fields = decodeStatus(statusReply(23));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->mode, 0x01);
    EXPECT_EQ(fields->modelCode, 0x1B);
    EXPECT_EQ(fields->serial.value(), 12345u);
    EXPECT_EQ(fields->serial.digits(), "00012345");
    EXPECT_EQ(fields->shifts.value(), 42u);
    const std::optional<RegisterClock> clock = fields->clock();
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->year, 2024);
    EXPECT_EQ(clock->month, 12);
    EXPECT_EQ(clock->day, 31);
    EXPECT_EQ(clock->hours, 23);
    EXPECT_EQ(clock->minutes, 59);
}

// The clock is a number only where each field is decimal and in its range; the memo shows the
// digits the register sent whatever they are.
TEST(StatusDecoding, ClockOutsideItsRangesIsNoClock) {
    struct Case {
        std::size_t frameByte;
        std::uint8_t value;
        bool isClock;
        const char *dateLine;
        const char *timeLine;
    };
    const Case cases[] = {
        {6, 0x01, true, "Дата  01.12.24", "Время  23-59"},
        {6, 0x00, false, "Дата  00.12.24", "Время  23-59"},
        {6, 0x32, false, "Дата  32.12.24", "Время  23-59"},
        {6, 0x1A, false, "Дата  1A.12.24", "Время  23-59"},
        {5, 0x13, false, "Дата  31.13.24", "Время  23-59"},
        {5, 0x00, false, "Дата  31.00.24", "Время  23-59"},
        {4, 0x99, true, "Дата  31.12.99", "Время  23-59"},
        {4, 0xA0, false, "Дата  31.12.A0", "Время  23-59"},
        {7, 0x24, false, "Дата  31.12.24", "Время  24-59"},
        {7, 0x00, true, "Дата  31.12.24", "Время  00-59"},
        {8, 0x60, false, "Дата  31.12.24", "Время  23-60"},
    };
    for (const Case &c : cases) {
        std::string reply = statusReply(23);
        reply.replace(2 * c.frameByte, 2, byteToHex(c.value));
        SCOPED_TRACE(reply);
        const std::optional<StatusFields> fields = decodeStatus(reply);
        ASSERT_TRUE(fields);
        EXPECT_EQ(fields->clock().has_value(), c.isClock);
        const std::vector<std::string> lines = statusMemoLines(fields);
        ASSERT_EQ(lines.size(), 5u);
        EXPECT_EQ(lines[1], c.dateLine);
        EXPECT_EQ(lines[2], c.timeLine);
    }
}

TEST(StatusDecoding, ShiftCountMustBeInTheReply) {
    {
        SCOPED_TRACE("46 characters reach the shift count");
        const StatusReport decoded = report(statusReply(23));
        EXPECT_EQ(decoded.memoLines, kExampleLines);
        EXPECT_EQ(decoded.caption, std::optional<std::string>("ТАРВЕЛ-Б2"));
    }
    const std::string shortReplies[] = {statusReply(22), statusReply(23).substr(0, 45), "0203", ""};
    for (const std::string &reply : shortReplies) {
        SCOPED_TRACE(::testing::Message() << reply.size() << " characters");
        const StatusReport decoded = report(reply);
        EXPECT_EQ(decoded.memoLines, std::vector<std::string>{"Нет данных от ФР"});
        EXPECT_EQ(decoded.caption, std::nullopt);
    }
}

TEST(StatusDecoding, ModelCodeSelectsTheCaption) {
    const std::pair<std::uint8_t, std::optional<std::string>> cases[] = {
        {0x0E, "ТАРВЕЛ-А1"},  {0x0F, "ТАРВЕЛ-А2"},  {0x18, "ТАРВЕЛ-Б1 Печать чеков"},
        {0x1B, "ТАРВЕЛ-Б2"},  {0x19, std::nullopt}, {0x00, std::nullopt},
        {0xE0, std::nullopt},
    };
    for (const auto &[model, caption] : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << int(model));
        const StatusReport decoded = report(statusReply(24, model));
        EXPECT_EQ(decoded.caption, caption);
        EXPECT_EQ(decoded.memoLines, kExampleLines); // the model never shows in the memo
    }
}

TEST(StatusDecoding, LettersInDecimalFieldsShowAsTheyCame) {
    // A field the register writes in decimal digits still shows a hexadecimal letter as it
    // came; only its number is missing.
    std::string reply = statusReply(23);
    reply.replace(36, 2, "0A");   // mode, frame byte 18
    reply.replace(42, 4, "00FF"); // shifts, frame bytes 21 and 22
    const std::optional<StatusFields> fields = decodeStatus(reply);
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->mode, 0x0A);
    EXPECT_EQ(fields->shifts.value(), std::nullopt);
    const std::vector<std::string> lines = statusMemoLines(fields);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Режим ФР -0A");
    EXPECT_EQ(lines[4], "Количество смен -  00FF");
}

TEST(StatusDecoding, CharactersTheReaderNeverWritesAreNoFields) {
    // The reply reader writes two upper-case digits a byte; anything else in a field is no
    // reply to decode.
    for (const char *field : {"0a", "G0", " 1"}) {
        std::string reply = statusReply(23);
        reply.replace(36, 2, field);
        SCOPED_TRACE(reply);
        EXPECT_EQ(decodeStatus(reply).has_value(), false);
        EXPECT_EQ(statusMemoLines(decodeStatus(reply)),
                  std::vector<std::string>{"Нет данных от ФР"});
    }
}

} // namespace
} // namespace tarvel
