// The result-code table and the report for the status bar.
#include "link/result_codes.h"

#include <array>
#include <utility>

#include "link/command_frame.h"

namespace tarvel {

namespace {

// Compared in this order; the first match wins.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kMessages{{
    {"00", "Ошибок нет"},
    {"66", "Команда не реализуется в данном режиме ККМ"},
    {"67", "Нет бумаги"},
    {"7A", "Данная модель ККМ не может выполнить команду"},
    {"88", "Смена превысила 24 часа"},
    {"8C", "Неверный пароль.Измените пароль на закладке НАСТРОЙКА"},
    {"89", "Открыт чек продажи – операция невозможна"},
    {"94", "Неверная дата"},
    {"9D", "ККМ заблокирована, ждет ввода пароля доступа к ФП"},
    {"9A", "Чек закрыт – операция невозможна"},
    {"9B", "Чек открыт – операция невозможна"},
    {"9C", "Смена открыта – операция невозможна"},
    {"A8", "ККМ не фискализирована"},
    {"1E", "Вход в режим заблокирован"},
    {"9E", "Заводской номер уже задан"},
}};

constexpr std::string_view kNoAnswer = "Нет ответа от ФР";
constexpr std::string_view kUnknown = "Ошибка";

} // namespace

std::string resultCodeReport(std::string_view replyHex) {
    // An empty frame (STX, ETX) has no code.
    std::string_view code = resultCode(replyHex);
    if (code.empty()) code = kNoAnswer;
    std::string_view message = kUnknown;
    for (const auto &[known, text] : kMessages) {
        if (code == known) {
            message = text;
            break;
        }
    }
    std::string report(code);
    report += '-';
    report += message;
    return report;
}

} // namespace tarvel
