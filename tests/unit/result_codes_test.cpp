// The result-code report shown in the status bar after every reply.
#include <gtest/gtest.h>

#include <string>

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
        {"8C", "Неверный пароль.Измените пароль на закладке НАСТРОЙКА"},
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

} // namespace
} // namespace tarvel
