// The result-code report shown in the status bar after every reply.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "link/command_frame.h"
#include "link/hex_text.h"
#include "link/result_codes.h"

namespace tarvel {
namespace {

// The operator's texts, written out here once more; the dashes are spelled as code points so
// an ordinary hyphen in the table cannot pass.
#define EN_DASH "\u2013"

TEST(ResultCodeReport, EveryKnownCodeGetsItsMessage) {
    const std::pair<std::string, std::string> table[] = {
        {"00", "Ошибок нет"},
        {"66", "Команда не реализуется в данном режиме ККМ"},
        {"67", "Нет бумаги"},
        {"7A", "Данная модель ККМ не может выполнить команду"},
        {"88", "Смена превысила 24 часа"},
        {"8C", "Неверный пароль.Измените пароль на закладке «Подключение ФР»"},
        {"89", "Открыт чек продажи " EN_DASH " операция невозможна"},
        {"94", "Неверная дата"},
        {"9D", "ККМ заблокирована, ждет ввода пароля доступа к ФП"},
        {"9A", "Чек закрыт " EN_DASH " операция невозможна"},
        {"9B", "Чек открыт " EN_DASH " операция невозможна"},
        {"9C", "Смена открыта " EN_DASH " операция невозможна"},
        {"A8", "ККМ не фискализирована"},
        {"1E", "Вход в режим заблокирован"},
        {"9E", "Заводской номер уже задан"},
    };
    for (const auto &[code, message] : table) {
        SCOPED_TRACE("code " + code);
        EXPECT_EQ(resultCodeReport("0241" + code + "00" + "03"), code + "-" + message);
    }
}

TEST(ResultCodeReport, UnknownAndShortReplies) {
    const std::pair<std::string, std::string> cases[] = {
        {"02411603", "16-Ошибка"},
        {"02418c03", "8c-Ошибка"},   // compared exactly: the table's letters are upper case
        {"024103", "03-Ошибка"},     // one data byte: the ETX stands where the code would
        {"024167", "67-Нет бумаги"}, // nothing checks how the frame ends
        {"AAAA00", "00-Ошибок нет"}, // nor how it begins
        {"", "Нет ответа от ФР-Ошибка"},
        {"0203", "Нет ответа от ФР-Ошибка"},
        {"02410", "Нет ответа от ФР-Ошибка"},
    };
    for (const auto &[reply, report] : cases) {
        SCOPED_TRACE("reply \"" + reply + "\"");
        EXPECT_EQ(resultCodeReport(reply), report);
    }
}

TEST(ResultCodeText, TheCodeAsANumberGivesTheSameReport) {
    for (int code = 0; code < 256; ++code) {
        const std::string digits = byteToHex(static_cast<std::uint8_t>(code));
        SCOPED_TRACE("code " + digits);
        const std::string reply = "0241" + digits + "03";
        EXPECT_EQ(resultCodeByte(reply), std::optional<std::uint8_t>(code));
        EXPECT_EQ(resultCodeText(static_cast<std::uint8_t>(code)), resultCodeReport(reply));
    }
    EXPECT_EQ(resultCodeText(std::nullopt), "Нет ответа от ФР-Ошибка");
    EXPECT_EQ(resultCodeByte("0203"), std::nullopt);
    EXPECT_EQ(resultCodeByte("02418c03"), std::nullopt);
}

TEST(ResultCodeText, OnlyAWrongPasswordTakesTheAdvice) {
    EXPECT_EQ(resultCodeText(0x8C, ". Advice"), "8C-Неверный пароль. Advice");
    EXPECT_EQ(resultCodeText(0x8C),
              "8C-Неверный пароль.Измените пароль на закладке «Подключение ФР»");
    EXPECT_EQ(resultCodeText(0x67, ". Advice"), "67-Нет бумаги");
    EXPECT_EQ(resultCodeText(0x16, ". Advice"), "16-Ошибка");
}

} // namespace
} // namespace tarvel
