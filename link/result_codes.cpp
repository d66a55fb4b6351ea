// The result-code table and the report for the status bar.
#include "link/result_codes.h"

#include <array>
#include <utility>

#include "link/command_frame.h"
#include "link/hex_text.h"

namespace tarvel {

namespace {

// Looked up by a linear scan, so the rows need no order, but a code listed twice would show only
// its first text. The array size is spelled out: a new row needs the count raised too, or it does
// not compile.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 15> kMessages{{
    {0x00, "Ошибок нет"},
    {0x66, "Команда не реализуется в данном режиме ККМ"},
    {0x67, "Нет бумаги"},
    {0x7A, "Данная модель ККМ не может выполнить команду"},
    {0x88, "Смена превысила 24 часа"},
    {kWrongPasswordCode, "Неверный пароль"},
    {0x89, "Открыт чек продажи – операция невозможна"},
    {0x94, "Неверная дата"},
    {0x9D, "ККМ заблокирована, ждет ввода пароля доступа к ФП"},
    {0x9A, "Чек закрыт – операция невозможна"},
    {0x9B, "Чек открыт – операция невозможна"},
    {0x9C, "Смена открыта – операция невозможна"},
    {0xA8, "ККМ не фискализирована"},
    {0x1E, "Вход в режим заблокирован"},
    {0x9E, "Заводской номер уже задан"},
}};

// Stands where the code's digits would, so a missing code still gives a report of the usual shape.
constexpr std::string_view kNoAnswer = "Нет ответа от ФР";
constexpr std::string_view kUnknown = "Ошибка";

// Puts no separator before the advice, so the advice must bring its own, as kWindowPasswordAdvice
// does with its leading full stop.
std::string joined(std::string_view code, std::string_view message, std::string_view advice = {}) {
    std::string report(code);
    report += '-';
    report += message;
    report += advice;
    return report;
}

} // namespace

// The view returned points into string literals, so it stays valid for the whole run.
std::string_view resultCodeMessage(std::uint8_t code) {
    for (const auto &[known, text] : kMessages) {
        if (code == known) return text;
    }
    return kUnknown;
}

std::string resultCodeText(std::optional<std::uint8_t> code, std::string_view passwordAdvice) {
    if (!code) return joined(kNoAnswer, kUnknown);
    // With the default advice 0x8C gives "8C-Неверный пароль.Измените пароль на закладке
    // «Подключение ФР»"; a code outside the table, such as 0x42, gives "42-Ошибка".
    return joined(byteToHex(*code), resultCodeMessage(*code),
                  *code == kWrongPasswordCode ? passwordAdvice : std::string_view());
}

std::string resultCodeReport(std::string_view replyHex) {
    if (const std::optional<std::uint8_t> code = resultCodeByte(replyHex))
        return resultCodeText(code);
    // An empty frame (STX, ETX) has no code; characters the reader never writes have no
    // message.
    const std::string_view digits = resultCode(replyHex);
    if (digits.empty()) return resultCodeText(std::nullopt);
    // These characters gave no byte to look up, so they are shown as they stand.
    return joined(digits, kUnknown);
}

} // namespace tarvel
