// Decoding of the mode reply.
#include "queries/mode_decoding.h"

#include <array>
#include <cstdint>
#include <utility>

#include "link/command_frame.h"
#include "link/hex_text.h"

namespace tarvel {

namespace {

// The code's second digit is the mode, its first the sub-mode. "Х-отчеты" begins with the
// Cyrillic Ха but "Z-отчеты" with the Latin Z: the operator has always read them so.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 42> kModes{{
    {0x00, "ФР в режиме \"Выбор\""},
    {0x01, "Регистрация.Ожидание команды"},
    {0x11, "Регистрация.Ввод пароля"},
    {0x21, "Регистрация.Ожидание ввода секции"},
    {0x31, "Регистрация.Ожидание сторно по штрих-коду"},
    {0x41, "Регистрация.Прием платежей"},
    {0x51, "Регистрация.Ожидание печати отложенного документа"},
    {0x61, "Регистрация.Печать отложенного документа"},
    {0x02, "Х-отчеты.Ожидание команды"},
    {0x12, "Х-отчеты.Ввод пароля"},
    {0x22, "Х-отчеты.Идет печать Х-отчета"},
    {0x03, "Z-отчеты.Ожидание команды"},
    {0x13, "Z-отчеты.Ввод пароля"},
    {0x23, "Z-отчеты.Идет печать Z-отчета или контрольной ленты"},
    {0x33, "Z-отчеты.Подтверждение гашения"},
    {0x43, "Z-отчеты.Ввод даты с клавиатуры"},
    {0x53, "Z-отчеты.Ожидание подтверждения общего гашения"},
    {0x63, "Z-отчеты.Идет общее гашение"},
    {0x73, "Z-отчеты.Процесс ввода положения точки"},
    {0x04, "Программирование.Ожидание команды"},
    {0x14, "Программирование.Ввод пароля"},
    {0x05, "Доступ к ФП.Ожидание команды"},
    {0x15, "Доступ к ФП.Ввод пароля"},
    {0x25, "Доступ к ФП.Печать отчета"},
    {0x35, "Доступ к ФП.Ввод данных"},
    {0x45, "Доступ к ФП.Подтверждение входа в режим"},
    {0x06, "Доступ к ЭКЛЗ.Ожидание команды"},
    {0x26, "Доступ к ЭКЛЗ.Идет печать отчета"},
    {0x17, "Дополнительный.Идет обнуление таблиц и гашение операционных регистров"},
    {0x27, "Дополнительный.Выполняется тестовый прогон"},
    {0x37, "Дополнительный.Режим ввода времени с клавиатуры"},
    {0x47, "Дополнительный.Режим тестов (для технологической ККМ)"},
    {0x57, "Дополнительный.Ввод даты после замены ядра"},
    {0x67, "Дополнительный.Ввод времени после замены ядра"},
    {0x77, "Дополнительный.Начальная инициализация ККМ"},
    {0x87, "Дополнительный.Ожидание подтверждения обнуления таблиц"},
    {0x97, "Дополнительный.Разные накопители памяти"},
    {0xA7, "Дополнительный.ККМ не инициализирована"},
    {0xB7, "Дополнительный.ККМ заблокирована при вводе даты, меньшей даты последней записи ФП"},
    {0xC7, "Дополнительный.Подтверждение ввода даты"},
    {0xD7, "Дополнительный.Оповещение о переводе часов на летнее/зимнее время"},
    {0xE7, "Дополнительный.Блокировка при ошибке ЭКЛЗ"},
}};

} // namespace

// Returns the digits as text where modeByte returns a number; both follow the same rule for 0x10
// and must be changed together. With 10 in the result code's place and 41 after it, the answer is
// "41".
std::string modeCode(std::string_view replyHex) {
    // The mode stands where other replies carry their result code. When that byte reads 0x10
    // the mode stands in the byte after it; only one such byte is passed over.
    const std::string_view code = resultCode(replyHex);
    if (code != "10") return std::string(code);
    return std::string(replyByte(replyHex, resultCodeOffset + 1));
}

std::optional<std::uint8_t> modeByte(std::string_view replyHex) {
    const std::optional<std::uint8_t> code = resultCodeByte(replyHex);
    // An empty optional also compares unequal to 0x10, so a reply with no readable code leaves
    // here as nullopt. The table has no entry for 0x10, so passing over it hides no known mode.
    if (code != 0x10) return code;
    return replyByteValue(replyHex, resultCodeOffset + 1);
}

// Scans the whole table, which is grouped by the second digit and not sorted by value (0x61 stands
// before 0x02), so a binary search would miss entries. A gap inside a group, such as 0x16, gives
// nullopt, and each caller decides how to show that.
std::optional<std::string> modeText(std::uint8_t mode) {
    for (const auto &[known, text] : kModes) {
        if (mode == known) return std::string(text);
    }
    return std::nullopt;
}

// Always starts with the code itself, so a mode the table lacks can still be identified from the
// status bar or the log; modeLine drops it instead.
std::string modeCodeText(std::uint8_t mode) {
    const std::optional<std::string> text = modeText(mode);
    return byteToHex(mode) + (text ? "-" + *text : std::string(" (нет в таблице режимов)"));
}

// An unreadable reply and an unknown code both end as an empty string: 0x41 gives
// "Регистрация.Прием платежей", 0x3F gives nothing. A caller that has to tell the two apart needs
// modeByte, which is nullopt only in the first case.
std::string modeLine(std::string_view replyHex) {
    const std::optional<std::uint8_t> mode = modeByte(replyHex);
    // The mode is dereferenced only once it is known to be there; value_or then covers a code
    // missing from the table.
    return mode ? modeText(*mode).value_or("") : std::string();
}

} // namespace tarvel
