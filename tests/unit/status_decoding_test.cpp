// Decoding of the status reply into memo lines and the window caption.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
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

TEST(StatusDecoding, FullReplyGivesFiveLinesAndTheModel) {
    const std::string reply = statusReply(24);
    ASSERT_EQ(reply.size(), 48u);
    const StatusReport report = decodeStatus(reply);
    EXPECT_EQ(report.memoLines, kExampleLines);
    EXPECT_EQ(report.caption, std::optional<std::string>("ТАРВЕЛ-Б2"));
}

TEST(StatusDecoding, ShiftCountMustBeInTheReply) {
    {
        SCOPED_TRACE("46 characters reach the shift count");
        const StatusReport report = decodeStatus(statusReply(23));
        EXPECT_EQ(report.memoLines, kExampleLines);
        EXPECT_EQ(report.caption, std::optional<std::string>("ТАРВЕЛ-Б2"));
    }
    const std::string shortReplies[] = {statusReply(22), statusReply(23).substr(0, 45), "0203", ""};
    for (const std::string &reply : shortReplies) {
        SCOPED_TRACE(::testing::Message() << reply.size() << " characters");
        const StatusReport report = decodeStatus(reply);
        EXPECT_EQ(report.memoLines, std::vector<std::string>{"Нет данных от ФР"});
        EXPECT_EQ(report.caption, std::nullopt);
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
        const StatusReport report = decodeStatus(statusReply(24, model));
        EXPECT_EQ(report.caption, caption);
        EXPECT_EQ(report.memoLines, kExampleLines); // the model never shows in the memo
    }
}

TEST(StatusDecoding, FieldsAreCopiedCharacterByCharacter) {
    // Lower-case digits from a reply stay as they are; the decoding converts nothing.
    std::string reply = statusReply(23);
    reply.replace(36, 2, "0a");   // mode, frame byte 18
    reply.replace(42, 4, "00ff"); // shifts, frame bytes 21 and 22
    const StatusReport report = decodeStatus(reply);
    ASSERT_EQ(report.memoLines.size(), 5u);
    EXPECT_EQ(report.memoLines[0], "Режим ФР -0a");
    EXPECT_EQ(report.memoLines[4], "Количество смен -  00ff");
}

} // namespace
} // namespace tarvel
